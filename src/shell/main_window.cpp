#include "shell/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace talvoran::shell {
namespace {

constexpr int settle_ms = 150;
constexpr int page_answer_bound_ms = 5000;

// Qt speaks in logical pixels, the saved file in physical ones.
std::int64_t physical(int logical, double ratio) {
    return std::llround(logical * ratio);
}

int logical(std::int64_t physical, double ratio) {
    return static_cast<int>(std::lround(static_cast<double>(physical) / ratio));
}

// Before the window is first shown its frame is unknown: a title bar and thin borders, as most window managers draw.
constexpr int assumed_frame_top = 32;
constexpr int assumed_frame_side = 4;

/// The screens' usable areas, without panels and task bars, the primary screen first.
std::vector<Rectangle> screen_areas() {
    std::vector<Rectangle> found;
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        const double ratio = screen->devicePixelRatio();
        found.push_back({physical(area.x(), ratio), physical(area.y(), ratio), physical(area.width(), ratio),
                         physical(area.height(), ratio)});
    }
    return found;
}

}  // namespace

MainWindow::MainWindow(const SavedWindowState& remembered) : remembered_(remembered) {
    setWindowTitle(QStringLiteral("Talvoran – Ambulantní informační systém"));
    resize(1440, 880);
    // The page is laid out to fit 1000 x 600: what a 1024 x 640 screen leaves inside most window managers' frames.
    setMinimumSize(1000, 600);
    settle_.setSingleShot(true);
    settle_.setInterval(settle_ms);
    connect(&settle_, &QTimer::timeout, this, &MainWindow::save);
    page_silence_.setSingleShot(true);
    page_silence_.setInterval(page_answer_bound_ms);
    connect(&page_silence_, &QTimer::timeout, this, [this] { answer_close(true); });
}

void MainWindow::restore_and_show() {
    const auto saved = load_window_state();
    if (saved) remembered_ = *saved;
    const double ratio = devicePixelRatioF();
    const std::int64_t side = physical(assumed_frame_side, ratio);
    const std::vector<Rectangle> screens = screen_areas();
    const WindowPlacement placement =
        place_window(saved, screens, {side, physical(assumed_frame_top, ratio), side, side});
    if (!screens.empty()) {
        // A screen smaller than the usual least size still gets the whole window on it.
        const Rectangle& primary = screens.front();
        setMinimumSize(
            std::min(minimumWidth(), logical(primary.width - 2 * side, ratio)),
            std::min(minimumHeight(), logical(primary.height - side - physical(assumed_frame_top, ratio), ratio)));
    }
    // Without a readable file, on a screen that it fits, the window stays as it was made: neither moved nor maximized.
    if (placement.place) {
        resize(logical(placement.normal.width, ratio), logical(placement.normal.height, ratio));
        move(logical(placement.normal.x, ratio), logical(placement.normal.y, ratio));
    }
    maximized_at_start_ = placement.maximized;
    show();
    if (maximized_at_start_) maximize_soon();
}

bool MainWindow::event(QEvent* event) {
    // Once the page first draws, the view gives the window a new native window, and a maximized state asked of the
    // old one is lost.
    if (event->type() == QEvent::WinIdChange && internalWinId() != 0 && maximized_at_start_) maximize_soon();
    return QMainWindow::event(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    settle_.start();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    settle_.start();
}

void MainWindow::ask_before_closing(std::function<void()> ask) {
    ask_page_ = std::move(ask);
}

void MainWindow::hold_close() {
    if (closing_ != Closing::asked) return;
    closing_ = Closing::held;
    page_silence_.stop();
}

void MainWindow::answer_close(bool may_close) {
    if (closing_ != Closing::asked && closing_ != Closing::held) return;
    page_silence_.stop();
    closing_ = may_close ? Closing::agreed : Closing::no;
    if (may_close) close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ask_page_ && closing_ != Closing::agreed) {
        event->ignore();
        // Asked again while the page asks the person, the page only says again that it is asking.
        if (closing_ != Closing::asked) {
            closing_ = Closing::asked;
            page_silence_.start();
            ask_page_();
        }
        return;
    }
    settle_.stop();
    save();
    QMainWindow::closeEvent(event);
}

void MainWindow::maximize_soon() {
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) showMaximized();
    });
}

void MainWindow::save() {
    const double ratio = devicePixelRatioF();
    const QPoint outer = frameGeometry().topLeft();
    const WindowSnapshot now{
        .minimized = isMinimized(),
        .maximized = isMaximized(),
        .normal = {physical(outer.x(), ratio), physical(outer.y(), ratio), physical(width(), ratio),
                   physical(height(), ratio)},
    };
    if (remember_window(remembered_, now)) write_window_state(remembered_);
}

}  // namespace talvoran::shell
