#pragma once
// The program's application object. An error that escapes a window's handler (a click, a
// timer, a window opening) is shown to the person in Chinese with what to do next, and the
// program goes on with every window and what was typed in it left in place. SIGTERM and
// Ctrl+C end the run cleanly instead of being taken by the database engine.

#include <QApplication>

#include <exception>

class QSocketNotifier;

class TClinicApplication : public QApplication {
    Q_OBJECT
public:
    TClinicApplication(int &argc, char **argv);
    ~TClinicApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error that reached a window action or start-up (also on the error output, for
    // a start without a desktop). Never throws; an error raised while one is being shown is
    // only written to the error output.
    static void ReportError(const std::exception &e);
    static void ReportUnknownError();
    // The same for the exception being handled (call it inside a catch block): the run's own
    // last guard, after the database calls stopped waiting with a notice.
    static void ReportEscapedError();

    // Takes SIGTERM and SIGINT for the program; callable before the application object
    // exists, so that a signal at any moment of the run is ours. A signal caught before the
    // event loop can see it waits in the self-pipe. The database engine chains its own
    // handler behind ours when it loads; its shutdown on the signal is refused, as it would
    // unload the engine in its own thread while the run is ending.
    static void CatchTerminationSignals();
    // Routes the caught signals into the event loop; the first one ends every event loop (a
    // second one, when the first could not end the run, ends the process at once).
    void InstallTerminationHandlers();
    bool TerminationRequested() const { return m_terminationRequested; }

signals:
    void terminationRequested();

private:
    void onTerminationSignal();

    QSocketNotifier *m_signalNotifier = nullptr;
    bool m_terminationRequested = false;
};

// The application object of the run, when it is a TClinicApplication.
TClinicApplication *ClinicApplication();
