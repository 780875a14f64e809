#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace dravel::bench {

// Ends the process with status 0 once widget has been painted for the first time with ready()
// true, that is once a start-up probe's window is on screen with its contents. The paint finishes
// first, as the exit is posted, and nothing is torn down or saved after it: what is timed is the
// start only. A widget that is never painted ends the process with status 3 after a while, so a
// probe cannot hang its benchmark.
class EndOnFirstPaint final : public QObject {
public:
    explicit EndOnFirstPaint(
        QWidget *widget, std::function<bool()> ready = [] { return true; })
        : QObject(widget), ready_(std::move(ready))
    {
        widget->installEventFilter(this);
        QTimer::singleShot(TimeoutMs, this, [] { End(3); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted_ && ready_()) {
            painted_ = true;
            QTimer::singleShot(0, this, [] { End(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void End(int status)
    {
        std::fflush(nullptr);
        std::_Exit(status);
    }

    static constexpr int TimeoutMs = 10'000;
    std::function<bool()> ready_;
    bool painted_ = false;
};

} // namespace dravel::bench
