#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <vector>

namespace dravel {

// Copied text outlives Dravel where a clipboard manager runs. When the application object goes,
// Qt's X11 clipboard asks the manager to save what Dravel holds and waits up to 5 s for it to say
// it has. Some managers (Xfce's clipman among them) take a copy of every new clipboard text at
// once, never answer that request, and put their copy back when the owner leaves: the program
// then stayed 5 s after its window had gone. ClipboardHandover notes which X clients have read
// the text Dravel holds; at the end, when the manager's own client is one of them, the clipboard
// is given up instead, so there is nothing left to hand over and the manager puts its copy back
// as it does for any program that ends. A manager that has not read the text still gets Qt's
// handover and its wait. Outside X11 it does nothing.
class ClipboardHandover : public QAbstractNativeEventFilter {
public:
    ClipboardHandover();
    ~ClipboardHandover() override;
    ClipboardHandover(const ClipboardHandover &) = delete;
    ClipboardHandover &operator=(const ClipboardHandover &) = delete;

    // Call when the event loop has ended, before the application object goes.
    void Finish();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool active_ = false; // on X11
    std::uint32_t clipboardAtom_ = 0;
    std::uint32_t managerAtom_ = 0;
    std::vector<std::uint32_t> textAtoms_;
    std::vector<std::uint32_t> readers_; // the clients that read the text Dravel holds now
    QObject context_;
};

} // namespace dravel
