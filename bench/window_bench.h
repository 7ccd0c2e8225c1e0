#pragma once

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "desktop.h"
#include "devtools.h"
#include "page_typing.h"
#include "support/loopback.h"
#include "support/workstation.h"

// What the measurements in the real window share: the program started and logged in, and the page's own clocks.
namespace talvoran::bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline constexpr char administrator_password[] = "Mereni-heslo-1";

/// Gives the practice's first account, an administrator, a known password.
inline void set_administrator_password(test::Workstation& workstation) {
    workstation.call("save_app_user_access", {{"input",
                                               {{"actorUsername", "talvoran"},
                                                {"userId", 1},
                                                {"username", "talvoran"},
                                                {"newPassword", administrator_password},
                                                {"fullName", "Správce"},
                                                {"role", "Správce"},
                                                {"defaultWorkplaceId", 1},
                                                {"allowedWorkplaceIds", {1}}}}});
}

/// The login's two figures, `runs` times over: from the press until the patient list's first row shows, and until
/// `whole` holds as well. Each run logs out once `asked` says that the list asked before is in.
struct LoginTimes {
    std::vector<nlohmann::json> first_rows, whole;
};
inline LoginTimes measure_logins(test::DevTools& page, int runs, const std::string& asked, const std::string& whole) {
    LoginTimes times;
    for (int run = 0; run < runs; ++run) {
        page.wait_for(asked);
        page.evaluate("press('#logout')");
        page.wait_for("!!document.getElementById('login')");
        page.evaluate(fmt::format("type('[name=username]', 'talvoran') && type('[name=password]', '{}')",
                                  administrator_password));
        page.wait_for("!!document.querySelector('[name=workplaceId]')");
        page.evaluate(
            fmt::format("window.loginMeasured = Promise.all([measure(() => press('#login-submit'), () => "
                        "document.querySelector('#patient-list [data-patient]')), measure(() => {{}}, () => "
                        "{})]); true",
                        whole));
        const nlohmann::json both = page.evaluate("loginMeasured");
        times.first_rows.push_back(both.at(0));
        times.whole.push_back(both.at(1));
    }
    return times;
}

// The page's stopwatch and frame recorder. `measure` clicks and waits until `ready()` gives the element that shows
// the screen's content, then for the frame that draws it; it gives the time and what was found, or -1 after 30 s.
// `frameClock` records the longest gap between two drawn frames, the long tasks, and the messages from the program
// that were large or long to hear, so that a long frame can be told apart.
inline constexpr char clocks[] = R"(
window.describe = (element) => element ? element.tagName.toLowerCase() + (element.id ? '#' + element.id : '') +
    (element.className && typeof element.className === 'string' ? '.' + element.className.trim().split(/\s+/).join('.') : '') : '';
window.measure = (click, ready) => new Promise((done) => {
    const began = performance.now();
    click();
    const check = () => {
        const found = ready();
        if (found) return requestAnimationFrame(() => setTimeout(() => done({ms: performance.now() - began, what: describe(found)}), 0));
        if (performance.now() - began > 30000) return done({ms: -1, what: document.querySelector('main')?.innerHTML.slice(0, 1500) ?? ''});
        requestAnimationFrame(check);
    };
    check();
});
window.frameClock = {
    start() {
        this.longest = 0;
        this.tasks = [];
        this.messages = [];
        this.running = true;
        const began = performance.now();
        let last = began;
        const tick = (now) => {
            this.longest = Math.max(this.longest, now - last);
            last = now;
            if (this.running) requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        this.observer = new PerformanceObserver((list) => {
            for (const task of list.getEntries()) this.tasks.push([Math.round(task.startTime - began), Math.round(task.duration)]);
        });
        this.observer.observe({entryTypes: ['longtask']});
        // Each message from the program, as its size and the time that the page took to hear it.
        const transport = qt.webChannelTransport;
        this.heard = transport.onmessage;
        transport.onmessage = (message) => {
            const at = performance.now();
            this.heard.call(transport, message);
            const took = performance.now() - at;
            if (took > 20 || message.data.length > 1e6)
                this.messages.push([Math.round(at - began), Math.round(took), message.data.length]);
        };
        return true;
    },
    /// The longest frame, and the long tasks and the long or large messages: [at ms, took ms(, bytes)].
    stop() {
        this.running = false;
        this.observer.disconnect();
        qt.webChannelTransport.onmessage = this.heard;
        return {longest: this.longest, tasks: this.tasks, messages: this.messages};
    },
};
)";

/// The program on its own screen with a debugging port, logged in as the administrator at the first workplace.
class LoggedInWindow {
public:
    /// `program` is another build's, for comparing two.
    LoggedInWindow(const test::Desktop& desktop, const std::string& database_url, const fs::path& program = {})
        : port_(test::reserved_port()),
          program_(
              platform::Program{.path = program.empty() ? test::built_program("talvoran") : program,
                                .environment = {{"DISPLAY", desktop.display()},
                                                {"QTWEBENGINE_REMOTE_DEBUGGING", fmt::format("127.0.0.1:{}", port_)},
                                                {"DATABASE_URL", database_url},
                                                // As the program itself does for the superuser.
                                                {"QTWEBENGINE_DISABLE_SANDBOX", geteuid() == 0 ? "1" : ""}}}),
          page_(std::make_unique<test::DevTools>(port_, test::page_url)) {
        log_in();
    }
    ~LoggedInWindow() { program_.kill(); }

    test::DevTools& page() { return *page_; }
    std::uint16_t port() const { return port_; }
    long process_id() const { return program_.id(); }

    /// After the program sent the person back to the login, as a restore or an import does.
    void log_in() {
        page_->wait_for("!!document.getElementById('login')");
        page_->evaluate(test::typing_helpers);
        page_->evaluate(clocks);
        page_->evaluate(fmt::format("type('[name=username]', 'talvoran') && type('[name=password]', '{}')",
                                    administrator_password));
        page_->wait_for("!!document.querySelector('[name=workplaceId]')");
        page_->evaluate("press('#login-submit')");
        page_->wait_for("!!document.getElementById('patient-list')");
    }

private:
    std::uint16_t port_;
    platform::Process program_;
    std::unique_ptr<test::DevTools> page_;
};

}  // namespace talvoran::bench
