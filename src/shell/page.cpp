/*
 * Serves the front end to the web view from files embedded in the program, under a URL scheme of
 * its own. Once the scheme is registered, each request is checked for its host and method, its
 * path is looked up by exact name, and the bytes go back through a buffer. Navigation is held to
 * the same scheme and host.
 */
#include "shell/page.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <span>
#include <string_view>

#include "core/embedded_file.h"

namespace talvoran {
std::span<const EmbeddedFile> page_files();
}

namespace talvoran::shell {
namespace {

constexpr char scheme_name[] = "talvoran";
constexpr char host_name[] = "app";
// The channel's own script, which Qt carries among its resources.
constexpr char channel_script[] = "qwebchannel.js";

// The match is case-sensitive, and an unknown ending falls back to plain bytes. Scripts need their
// exact type, as browsers refuse a module served under another one.
QByteArray media_type_of(std::string_view path) {
    const auto ends_with = [&](std::string_view suffix) { return path.ends_with(suffix); };
    if (ends_with(".html")) return "text/html";
    if (ends_with(".js") || ends_with(".mjs")) return "text/javascript";
    if (ends_with(".css")) return "text/css";
    if (ends_with(".json")) return "application/json";
    if (ends_with(".svg")) return "image/svg+xml";
    if (ends_with(".png")) return "image/png";
    if (ends_with(".woff2")) return "font/woff2";
    return "application/octet-stream";
}

// The channel's script is checked first, so it wins over an embedded file of the same name. No
// value means not found.
std::optional<QByteArray> content_of(std::string_view path) {
    if (path == channel_script) {
        QFile file(":/qtwebchannel/qwebchannel.js");
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    }
    for (const EmbeddedFile& file : page_files()) {
        // The bytes live as long as the program, so they need no copy.
        if (file.path == path) return QByteArray::fromRawData(file.content.data(), qsizetype(file.content.size()));
    }
    return std::nullopt;
}

}  // namespace

void register_page_scheme() {
    QWebEngineUrlScheme scheme(scheme_name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl start_page_url() {
    return QUrl(QStringLiteral("talvoran://app/index.html"));
}

void PageFiles::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() != host_name || job->requestMethod() != "GET") {
        return job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
    // Drops the leading slash, as names are looked up without it: `/css/a.css` becomes
    // `css/a.css`, and a bare `/` becomes `index.html`.
    QString path = url.path().mid(1);
    if (path.isEmpty()) path = "index.html";
    const std::string name = path.toStdString();
    const auto content = content_of(name);
    if (!content) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    // The job owns the buffer, which must outlive this call because the reply is read from it
    // later.
    auto* buffer = new QBuffer(job);
    buffer->setData(*content);
    buffer->open(QIODevice::ReadOnly);
    job->reply(media_type_of(name), buffer);
}

// The frame argument is ignored, so a frame inside the page is held to the same rule as the page.
bool Page::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return url.scheme() == scheme_name && url.host() == host_name;
}

}  // namespace talvoran::shell
