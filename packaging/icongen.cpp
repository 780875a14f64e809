// Writes one of the program icon's pixel-art drawings as a PNG of a given square size:
// icongen <input XPM> <size> <output.png>. A drawing is only ever made smaller (smoothly), never
// enlarged: a larger size has a drawing of its own.
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <input XPM> <size> <output.png>\n", argv[0]);
        return 2;
    }
    char *end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || size < 1 || size > 1024) {
        std::fprintf(stderr, "icongen: bad size '%s'\n", argv[2]);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]), "XPM");
    if (source.isNull()) {
        std::fprintf(stderr, "icongen: cannot read '%s'\n", argv[1]);
        return 1;
    }
    const int side = static_cast<int>(size);
    if (source.width() < side || source.height() < side) {
        std::fprintf(stderr, "icongen: '%s' is smaller than %d x %d\n", argv[1], side, side);
        return 1;
    }
    QImage icon = source.convertToFormat(QImage::Format_ARGB32);
    if (icon.size() != QSize(side, side))
        icon = icon.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "icongen: cannot write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}
