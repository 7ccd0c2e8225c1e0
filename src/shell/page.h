#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>

// The page comes from inside the program, and it is the only one that the view shows.
namespace talvoran::shell {

/// Call before the application object exists.
void register_page_scheme();
QUrl start_page_url();

/// Serves the embedded front end from memory.
class PageFiles : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

/// Refuses to go anywhere else, so that no outside page gets the channel to the commands.
class Page : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
};

}  // namespace talvoran::shell
