#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace dravel::test {

// Answers the next modal dialog for real: waits until it is up, then hands it to answer (which
// sends it keys or clicks a button). Returns a flag that tells whether a dialog was answered.
inline std::shared_ptr<bool> AnswerNextModal(std::function<void(QWidget *)> answer)
{
    auto answered = std::make_shared<bool>(false);
    auto *timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("dravel-test-answerer"));
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answered, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        *answered = true;
        answer(modal);
    });
    timer->start();
    return answered;
}

// Drops every answerer still waiting: the dialogs it was meant for did not come.
inline void CancelPendingAnswers()
{
    const auto timers = qApp->findChildren<QTimer *>(QStringLiteral("dravel-test-answerer"), Qt::FindDirectChildrenOnly);
    for (QTimer *timer : timers)
        delete timer;
}

} // namespace dravel::test
