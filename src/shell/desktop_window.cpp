/*
 * Carries the requests of commands to the Qt window: events go out through the bridge, file
 * dialogs and PDF printing run on the window's thread while the calling thread waits for their
 * result, and quitting is only queued. Both waits have a limit and end in a failure once it passes
 * or the window closes. The PDF requests share one queue whose front is the one being drawn.
 */
#include "shell/desktop_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QWebEnginePage>

#include "shell/bridge.h"
#include "shell/queued_call.h"

namespace talvoran::shell {
namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

QString path_text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Qt's dialogs return an empty string when the person cancels, which becomes no path here instead
// of an empty one.
std::optional<fs::path> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return fs::path(path.toStdString());
}

// Long enough for the calling command's reply to reach the page first.
constexpr int quit_delay_ms = 300;

// A person may think over a file dialog for a while, but no command waits for ever.
constexpr std::chrono::minutes dialog_limit{30};
// As long as the silent print waits for its answer.
constexpr std::chrono::seconds pdf_limit{25};

}  // namespace

void DesktopWindow::send_event(std::string_view name, const std::string& payload_json) {
    bridge_.send_event(text(name), text(payload_json));
}

std::optional<fs::path> DesktopWindow::ask_for_path(const platform::FileDialog& dialog) {
    return main_thread_.run<std::optional<fs::path>>(dialog_limit, [&] {
        QStringList filters;
        for (const std::string& filter : dialog.filters) filters << text(filter);
        // `value(0)` gives an empty string when the dialog has no filters, so an empty list needs
        // no branch of its own.
        QString selected = filters.value(0);
        const QString title = text(dialog.title);
        const QString start = path_text(dialog.start);
        switch (dialog.kind) {
            case platform::FileDialog::open_file:
                return chosen(QFileDialog::getOpenFileName(&window_, title, start, filters.join(";;"), &selected));
            case platform::FileDialog::save_file:
                return chosen(QFileDialog::getSaveFileName(&window_, title, start, filters.join(";;"), &selected));
            case platform::FileDialog::choose_folder:
                return chosen(QFileDialog::getExistingDirectory(&window_, title, start));
        }
        return std::optional<fs::path>();
    });
}

std::string DesktopWindow::page_as_pdf() {
    std::string pdf = main_thread_.ask<std::string>(pdf_limit, [this](std::function<void(std::string)> finish) {
        // Only stores `finish` and returns, so the window's loop stays free to draw while the
        // command's thread waits.
        pdf_requests_.push_back(std::move(finish));
        // A size of 1 means that nothing was being drawn. With more, the callback of the drawing
        // in progress starts the next.
        if (pdf_requests_.size() == 1) draw_next_pdf();
    });
    // Qt reports a failed print as empty bytes.
    if (pdf.empty()) fail("Stránku okna se nepodařilo převést do PDF.");
    return pdf;
}

void DesktopWindow::draw_next_pdf() {
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    page_.printToPdf(
        [this](const QByteArray& bytes) {
            // Taken off before the next drawing starts, so that the front is again the one being
            // drawn. A request whose caller has stopped waiting is still drawn in its turn, and
            // `MainThread` drops its result.
            const auto finish = std::move(pdf_requests_.front());
            pdf_requests_.pop_front();
            if (!pdf_requests_.empty()) draw_next_pdf();
            finish(bytes.toStdString());
        },
        a4);
}

void DesktopWindow::quit() {
    // The timer is started on the application's thread, because a timer fires only where an event
    // loop runs, and a command's thread need not have one.
    queue_call(qApp, [] { QTimer::singleShot(quit_delay_ms, qApp, &QCoreApplication::quit); });
}

}  // namespace talvoran::shell
