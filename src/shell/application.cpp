#include "shell/application.h"

#include <QApplication>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/assembly.h"
#include "commands/dispatcher.h"
#include "features/connection/connect.h"
#include "platform/environment.h"
#include "shell/bridge.h"
#include "shell/desktop_window.h"
#include "shell/main_window.h"
#include "shell/page.h"
#include "shell/qt_texts.h"
#include "shell/start_failure.h"
#include "shell/termination.h"

namespace talvoran::shell {
namespace {

/// The window with its page, and the commands that it runs. Commands end before the window goes.
class Shell {
public:
    Shell(AppState& state, const SavedWindowState& remembered)
        : window_(remembered), dispatcher_(build_command_table(), state, desktop_) {
        window_.setCentralWidget(view_);
        auto* channel = new QWebChannel(page_);
        channel->registerObject(QStringLiteral("talvoran"), bridge_);
        page_->setWebChannel(channel);
        view_->setPage(page_);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        window_.ask_before_closing([this] { bridge_->send_event("close-requested", "null"); });
        QObject::connect(bridge_, &Bridge::close_held, &window_, [this] { window_.hold_close(); });
        QObject::connect(bridge_, &Bridge::close_answered, &window_,
                         [this](bool may_close) { window_.answer_close(may_close); });
    }

    ~Shell() { main_thread_.close(); }

    void open() {
        window_.restore_and_show();
        page_->load(start_page_url());
    }

    /// Tells the page that the start's connect has ended, so that it asks for the state at once.
    void connect_ended() { bridge_->send_event("database-connect-ended", "null"); }

private:
    // Outlives the page, whose end may still answer a request that waits for the page.
    MainThread main_thread_{window_};
    MainWindow window_;
    QWebEngineView* view_ = new QWebEngineView(&window_);
    Page* page_ = new Page(QWebEngineProfile::defaultProfile(), view_);
    // The dispatcher is made after the bridge, but the bridge first uses it when the page calls.
    Bridge* bridge_ = new Bridge(dispatcher_, page_);
    DesktopWindow desktop_{main_thread_, *bridge_, window_, *page_};
    Dispatcher dispatcher_;
};

/// The start's connect, on a thread of its own from before the window is built, so that its round trips to the server
/// go beside the building of the window and the page's start. The page hears its end through the shell, once there is
/// one.
class StartConnect {
public:
    explicit StartConnect(AppState& state)
        : thread_([this, &state] {
              connection::connect_database(state);
              const std::lock_guard lock(mutex_);
              ended_ = true;
              if (shell_) shell_->connect_ended();
          }) {}

    /// While it lives, the connect's end is told to `shell`, at once where it has come already.
    class Telling {
    public:
        Telling(StartConnect& connect, Shell& shell) : connect_(connect) {
            const std::lock_guard lock(connect_.mutex_);
            connect_.shell_ = &shell;
            if (connect_.ended_) shell.connect_ended();
        }
        ~Telling() {
            const std::lock_guard lock(connect_.mutex_);
            connect_.shell_ = nullptr;
        }
        Telling(const Telling&) = delete;
        Telling& operator=(const Telling&) = delete;

    private:
        StartConnect& connect_;
    };

private:
    std::mutex mutex_;
    Shell* shell_ = nullptr;
    bool ended_ = false;
    // Last, so that it starts once the rest is made, and is joined first.
    std::jthread thread_;
};

std::vector<std::string> arguments_of(int argc, char** argv) {
    return {argv + std::min(argc, 1), argv + argc};
}

}  // namespace

int run_app(int argc, char** argv) {
    before_window_opens();
    const auto state = build_app_state(arguments_of(argc, argv));

    // The engine's own sandbox refuses to run for the superuser.
    if (platform::runs_as_superuser() && !platform::environment_variable("QTWEBENGINE_DISABLE_SANDBOX")) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    }
    register_page_scheme();
    const StartFailures start_failures;
    start_failures.opening_display();
    QApplication application(argc, argv);
    start_failures.display_opened();
    // Only a start that has a display connects. What an interrupted restore left in the temporary folders goes
    // before the connect may finish the restore.
    claim_temporary_folders();
    speak_czech(application);
    PageFiles page_files;
    // The web engine's start writes this process's environment, which the connect reads on its thread: it goes first.
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("talvoran", &page_files);
    StartConnect connecting(*state);

    Shell shell(*state, load_window_state().value_or(SavedWindowState{}));
    shell.open();
    const StartConnect::Telling telling(connecting, shell);
    start_failures.end();
    const QuitOnTermination quit_on_termination;
    return application.exec();
}

}  // namespace talvoran::shell
