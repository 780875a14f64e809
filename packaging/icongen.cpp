// Writes the program icon as a PNG of a given square size, scaled with nearest-neighbour sampling
// so that its pixel art stays crisp: icongen <input image> <size> <output.png>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <input image> <size> <output.png>\n", argv[0]);
        return 2;
    }
    char *end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || size < 1 || size > 1024) {
        std::fprintf(stderr, "icongen: bad size '%s'\n", argv[2]);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "icongen: cannot read '%s'\n", argv[1]);
        return 1;
    }
    const int side = static_cast<int>(size);
    const QImage icon = source.convertToFormat(QImage::Format_ARGB32)
                            .scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "icongen: cannot write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}
