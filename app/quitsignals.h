#pragma once

#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace pevo {

// SIGTERM, SIGINT and SIGHUP (a session that logs off, a terminal that
// closes, Ctrl+C) end the program the way closing its window does, so what
// the user did is saved. The first signal runs close on the event loop; a
// second one, should the close hang or be refused, ends the program at once.
// One instance at a time.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int kSignals[] = { SIGTERM, SIGINT, SIGHUP };

    explicit QuitSignals(std::function<void(int signal)> close, QObject *parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

private:
    void received();

    std::function<void(int)> m_close;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace pevo
