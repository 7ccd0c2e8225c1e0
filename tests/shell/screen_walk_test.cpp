/*
 * Walks the program's window screen by screen, as administrator at 1000x604 and 1440x880 and as a
 * nurse at 1000x604, and reports what is wrong with what is shown. A script put into the page
 * waits until the screen is still and returns a list of faults, which inspect turns into a failed
 * expectation before the walk goes on. The walking methods share a `back` callback that shows the
 * current screen again after a form or a row was opened. The size must be set before the first
 * inspection, and the script put in again after a reload.
 */
#include <gmock/gmock.h>

#include <functional>
#include <iostream>

#include "support/database_server.h"
#include "support/loopback.h"
#include "support/timing.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

using testing::IsEmpty;

/// What a person would find wrong on the screen shown now, each fault with the element that has it.
const std::string inspection = R"(
window.settled = () => new Promise((done) => {
    let last = '', same = 0, tries = 0;
    const look = () => {
        const now = document.body.innerHTML;
        same = now === last && !/Načítám/.test(document.body.innerText) ? same + 1 : 0;
        last = now;
        if (same >= 3 || ++tries > 100) return done(true);
        setTimeout(look, 50);
    };
    look();
});
window.walkFaults = () => {
    const faults = new Set();
    const shown = (element) => {
        const box = element.getBoundingClientRect();
        if (!box.width && !box.height) return false;
        const style = getComputedStyle(element);
        return style.visibility !== 'hidden' && style.display !== 'none';
    };
    const where = (element) => element.id ? '#' + element.id : element.tagName.toLowerCase() +
        (element.getAttribute('name') ? `[name=${element.getAttribute('name')}]` : '') +
        (typeof element.className === 'string' && element.className.trim() ? '.' + element.className.trim().split(/\s+/).join('.') : '') +
        ` "${(element.textContent || element.getAttribute('aria-label') || '').trim().slice(0, 30)}"`;

    // Words of an English interface, and values that leaked into the text unformatted.
    const english = /\b(Save|Cancel|Loading|Error|Submit|Delete|Close|Search|Edit|Print|Back|Next|Previous|Yes|Select|Choose|Upload|Download|Settings|Please|Required|invalid|undefined|null|NaN|Infinity)\b|\[object Object\]|Invalid Date/;
    const foreignDate = /(?<![\w.\/-])\d{1,2}\/\d{1,2}\/\d{2,4}(?![\d\/])|(?<![\w.\/-])\d{4}-\d{2}-\d{2}(?![\d\/.-])|\b\d{1,2}:\d{2}(:\d{2})?\s?(AM|PM|am|pm)\b/;
    // A day written d.m.yyyy, where the page writes dd.mm.yyyy.
    const unpaddedDate = /(?<![\w.])(\d\.\d{1,2}|\d{2}\.\d)\.\d{4}(?![\d.])/;
    const read = (raw, element, what) => {
        // An address is no word; "example.invalid" is a test host.
        const text = raw.replace(/[a-z]+:\/\/\S+/g, '');
        if (english.test(text)) faults.add(`English in ${what} of ${where(element)}: ${text.trim().slice(0, 80)}`);
        if (foreignDate.test(text)) faults.add(`foreign date in ${what} of ${where(element)}: ${text.trim().slice(0, 80)}`);
        if (unpaddedDate.test(text)) faults.add(`date not dd.mm.yyyy in ${what} of ${where(element)}: ${text.trim().slice(0, 80)}`);
    };
    // Service logs and stored parameter texts are shown as they stand.
    const verbatim = 'pre, script, style, #parameters [role=option] > span:nth-child(2)';
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const parent = node.parentElement;
        if (!node.textContent.trim() || !parent || parent.closest(verbatim) || !shown(parent)) continue;
        read(node.textContent, parent, 'text');
    }
    for (const element of document.querySelectorAll('[placeholder], [title], [aria-label]')) {
        if (!shown(element) || element.closest(verbatim)) continue;
        for (const name of ['placeholder', 'title', 'aria-label']) {
            if (element.hasAttribute(name)) read(element.getAttribute(name), element, name);
        }
    }
    for (const element of document.querySelectorAll('input, textarea, select')) {
        if (!shown(element)) continue;
        if (element.tagName === 'SELECT') for (const option of element.options) read(option.textContent, element, 'option');
        else if (element.type !== 'password') read(element.value, element, 'value');
        // The browser's own fields show their dates and numbers in its own way.
        if (['date', 'time', 'datetime-local', 'month', 'week', 'number', 'email', 'url'].includes(element.type)) {
            faults.add(`browser field ${element.type}: ${where(element)}`);
        }
        const named = (element.getAttribute('aria-label') || '').trim() ||
            [...(element.labels || [])].some((label) => label.textContent.trim()) ||
            (element.getAttribute('aria-labelledby') || '').split(/\s+/).some((id) => document.getElementById(id)?.textContent.trim());
        if (!named && !['hidden', 'submit', 'button', 'reset'].includes(element.type)) faults.add(`no label: ${where(element)}`);
    }

    // A form that the browser checks itself would bubble.
    for (const form of document.forms) {
        const checked = [...form.elements].some((element) => element.willValidate && (element.required || element.pattern ||
            element.min || element.max || element.minLength > 0 || ['email', 'url', 'number', 'date', 'time'].includes(element.type)));
        if (!form.noValidate && checked) faults.add(`browser's bubble possible: ${where(form)}`);
    }

    // Every action is reached by Tab, or by the keys of a widget around it that holds the focus (a list's arrows, the
    // tabs' arrows). A double click is the mouse's shortcut to an action that has its button or key besides.
    const listens = (element, kinds) => Object.entries(element.l || {})
        .some(([key, handler]) => handler && kinds.some((kind) => key.startsWith(kind)));
    const keyed = (element) => {
        for (let up = element.parentElement; up; up = up.parentElement) {
            if (listens(up, ['keydown']) && (up.tabIndex >= 0 || up.querySelector('[tabindex="0"]'))) return true;
        }
        return false;
    };
    const actions = [...document.querySelectorAll('button, a[href], summary, [role=button], [role=tab], [role=option], [role=menuitem]')]
        .concat([...document.querySelectorAll('*')].filter((element) => listens(element, ['click', 'mousedown'])));
    for (const element of new Set(actions)) {
        if (!shown(element) || element.disabled || element.tagName === 'LABEL' || element.closest('label')) continue;
        if (element.tabIndex < 0 && !keyed(element)) faults.add(`no key for the action ${where(element)}`);
    }

    // Nothing is cut off by the window or by a box that hides what does not fit.
    for (const element of document.querySelectorAll('button, input, select, textarea, h1, h2, h3, label, [role=tab]')) {
        if (!shown(element)) continue;
        const box = element.getBoundingClientRect();
        let clip = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
        for (let up = element.parentElement; up && up !== document.body; up = up.parentElement) {
            const style = getComputedStyle(up);
            if (style.display === 'inline') continue;  // an inline box clips nothing
            if (/auto|scroll/.test(style.overflowX + style.overflowY)) { clip = null; break; }
            if (/hidden|clip/.test(style.overflowX + style.overflowY)) { clip = up.getBoundingClientRect(); break; }
        }
        if (clip && (box.right > clip.right + 1 || box.left < clip.left - 1 || box.bottom > clip.bottom + 1 || box.top < clip.top - 1)) {
            faults.add(`cut off: ${where(element)} ${[box.left - clip.left, box.top - clip.top, clip.right - box.right, clip.bottom - box.bottom].map(Math.round)}`);
        }
    }
    // Who is logged in and where is read whole, on up to two lines each.
    for (const name of document.querySelectorAll('.top .brand, .top .who > span')) {
        if (shown(name) && (name.scrollWidth > name.clientWidth + 1 || name.scrollHeight > name.clientHeight + 1)) {
            faults.add(`name cut off: ${where(name)}`);
        }
    }
    if (document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight) {
        faults.add(`the document scrolls: ${document.documentElement.scrollWidth}x${document.documentElement.scrollHeight}`);
    }
    // Nothing is wider than the window, and no box of it scrolls sideways: a row is read without turning the wheel.
    const page = document.scrollingElement;
    if (page.scrollWidth > page.clientWidth) faults.add(`the page scrolls sideways: ${page.scrollWidth} > ${page.clientWidth}`);
    for (const element of document.body.querySelectorAll('*')) {
        if (!shown(element)) continue;
        const box = element.getBoundingClientRect();
        if (box.width > page.clientWidth + 1 || box.right > page.clientWidth + 1) {
            faults.add(`wider than the window: ${where(element)} ${Math.round(box.left)}..${Math.round(box.right)}`);
        }
        if (/auto|scroll/.test(getComputedStyle(element).overflowX) && element.scrollWidth > element.clientWidth + 1) {
            faults.add(`scrolls sideways: ${where(element)} ${element.scrollWidth} > ${element.clientWidth}`);
        }
    }

    // Focus shows on everything that takes it, as the keyboard moves it.
    const before = document.activeElement;
    for (const element of document.querySelectorAll('button, input, select, textarea, a[href], summary, [tabindex]')) {
        if (!shown(element) || element.disabled || element.tabIndex < 0) continue;
        element.focus({ preventScroll: true });
        if (document.activeElement !== element) continue;
        const style = getComputedStyle(element);
        const outlined = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 1 && style.outlineColor !== 'rgba(0, 0, 0, 0)';
        if (!element.matches(':focus-visible') || !(outlined || style.boxShadow !== 'none')) faults.add(`focus not visible: ${where(element)}`);
        // Nor is the ring cut by the box around it, where the element itself is whole inside that box.
        const box = element.getBoundingClientRect();
        const ring = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
        for (let up = element.parentElement; outlined && ring > 0 && up && up !== document.body; up = up.parentElement) {
            const around = getComputedStyle(up);
            if (around.display === 'inline' || (around.overflowX === 'visible' && around.overflowY === 'visible')) continue;
            const clip = up.getBoundingClientRect();
            const inside = box.left >= clip.left && box.top >= clip.top && box.right <= clip.right && box.bottom <= clip.bottom;
            const cut = [box.left - ring - clip.left, box.top - ring - clip.top, clip.right - box.right - ring, clip.bottom - box.bottom - ring];
            if (inside && cut.some((gap) => gap < -1)) faults.add(`focus ring cut off: ${where(element)} ${cut.map(Math.round)}`);
            break;
        }
        // Nor does anything cover it once the focus has scrolled it into view, as a sticky bar of buttons may.
        const scrolls = [];
        for (let up = element.parentElement; up; up = up.parentElement) scrolls.push([up, up.scrollTop, up.scrollLeft]);
        element.blur();
        element.focus();
        const seen = element.getBoundingClientRect();
        const [x, y] = [seen.left + seen.width / 2, seen.top + seen.height / 2];
        const top = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight ? document.elementFromPoint(x, y) : null;
        // An open menu closes as the focus leaves it.
        const covered = top && !element.contains(top) && !top.contains(element) && !top.closest('[role=menu]');
        if (covered) faults.add(`focus covered: ${where(element)} by ${where(top)}`);
        for (const [up, scrollTop, scrollLeft] of scrolls) [up.scrollTop, up.scrollLeft] = [scrollTop, scrollLeft];
    }
    if (before instanceof HTMLElement) before.focus({ preventScroll: true });
    else document.activeElement?.blur();
    return [...faults];
};
window.shownErrors = () => [...document.querySelectorAll('.error')].map((e) => e.textContent).join(' | ');
)";

/// Every screen that a person reaches, walked for what would let a Czech practice down: English words, the
/// browser's bubbles, foreign dates, a page that does not fit 1000 x 604 or scrolls sideways, a field without a label,
/// an action without a key, focus that does not show.
class ScreenWalkTest : public WindowTest {
protected:
    // Must run before the first inspect, which puts `size` into its names. The window manager
    // reports the new window size before the page has necessarily laid itself out, so innerWidth
    // and innerHeight are waited for as well; they are the page's own size, without the window's
    // frame.
    void resize(DevTools& page, int width, int height) {
        const std::string window = desktop->window_titled("Talvoran");
        desktop->run("xdotool", {"windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
        wait_until("the page has its size", [&] {
            return page.evaluate(fmt::format("innerWidth === {} && innerHeight === {}", width, height)) == true;
        });
        // Set only once the page has the size, so a picture is never named after a size that was
        // not reached.
        size = fmt::format("{}x{}", width, height);
        // The keyboard moves the focus from here on, as the focus check needs.
        desktop->run("xdotool", {"windowactivate", "--sync", window, "key", "Tab"});
    }

    void inspect(DevTools& page, const std::string& name) {
        // settled() looks at the page's HTML every 50 ms and is done after three looks in a row
        // without a change and without "Načítám" in the text, so after about 150 ms at the
        // earliest. After 100 waits, about 5 s, it gives up and returns all the same, so a screen
        // that never comes to rest is still inspected.
        page.evaluate("settled()");
        // The picture first: the inspection moves the focus, and an open menu closes as it leaves.
        picture(page, fmt::format("walk-{}-{}", name, size));
        // The script gathers its faults in a set, so the same words about the same element come
        // back once. It gives the focus to one element after another and puts back the focus and
        // the scroll positions at the end. The expectation does not stop the test: one run reports
        // the faults of all the screens it reaches.
        const auto faults = page.evaluate("walkFaults()");
        EXPECT_THAT(faults, IsEmpty()) << name << " at " << size;
        const auto errors = page.evaluate("shownErrors()").get<std::string>();
        // An error shown on the screen is only printed and fails nothing, because some are there
        // on purpose, such as the refused login.
        if (!errors.empty()) std::cout << name << " shows: " << errors << "\n";
        ++screens;
    }

    /// The forms that the screen's "new" and "open" buttons open, each inspected and closed again; `back` shows the
    /// screen anew. A document opens in another program.
    void open_forms(DevTools& page, const std::string& name, const std::function<void()>& back) {
        // Only the ids are kept, not the elements: `back` draws the screen anew between two forms,
        // and an element held from before would no longer be on the page. Buttons that are
        // disabled or have no width at this moment are left out for good.
        const auto buttons = page.evaluate(
            "[...document.querySelectorAll('.screen button:is([id^=new-], [id^=add-], "
            "[id^=open-]):not(#open-document)')]"
            ".filter((b) => !b.disabled && b.getBoundingClientRect().width).map((b) => b.id)");
        for (const auto& button : buttons) {
            const std::string id = button.get<std::string>();
            // True only when the button exists and is enabled. It is asked as an expression
            // because the answer may change once `back` has drawn the screen.
            const std::string shown =
                fmt::format("!!document.getElementById('{0}') && !document.getElementById('{0}').disabled", id);
            page.evaluate("settled()");
            // Closing the previous form may have left the button missing or disabled, so the
            // screen gets one more chance to offer it before the button is passed over.
            if (page.evaluate(shown) != true) {
                back();
                page.evaluate("settled()");
            }
            // A button that waits for a chosen row, which the screen drawn anew has not chosen yet.
            if (page.evaluate(shown) != true) continue;
            page.evaluate(fmt::format("press('#{}')", id));
            inspect(page, name + "-" + id);
            leave(page);
            // The form may have taken the place of the screen, so the next button is looked for on
            // a screen shown again. The last round does it too, which lets the caller go on from
            // the screen itself.
            back();
        }
    }

    /// Closes an open panel; a question about unsaved changes is answered by leaving.
    static void leave(DevTools& page) {
        // Without an open panel the ?. makes this do nothing, so leave can be called after any
        // form or row. The closing "true" gives the evaluation a plain value to return.
        page.evaluate("document.querySelector('.workspace [aria-label=\"Zavřít panel\"]')?.click(); true");
        page.evaluate("settled()");
        // The question comes only after the click has been handled, so it is looked for once the
        // page is still. Nothing is saved on this way out, which keeps the data the same for the
        // screens that follow.
        if (page.evaluate("!!document.getElementById('question-yes')") == true) confirm(page);
    }

    /// The first row of the screen's list opened from the keyboard, as a person opens a record to read or change it.
    void open_row(DevTools& page, const std::string& name, const std::function<void()>& back) {
        // Lists inside the card's tab bar are left out. The selector is put between single quotes
        // in the scripts below, so it must not contain a single quote itself.
        const std::string list = ".screen [role=listbox]:not(#patient-card .tabs *)";
        // A screen without a list, or with an empty one, has nothing to open. Nothing was touched
        // yet, so `back` is not needed here.
        if (page.evaluate(fmt::format("!!document.querySelector('{} [role=option]')", list)) != true) return;
        // The arrow chooses the row; Enter opens it once the list has drawn the choice.
        const auto press_key = [&](const std::string& key) {
            // The event bubbles, so it also reaches a handler that sits on an element around the
            // list. It is made by the script and not by a real key, so the browser adds no action
            // of its own, such as scrolling.
            page.evaluate("document.querySelector('" + list + "').dispatchEvent(new KeyboardEvent('keydown', {key: '" +
                          key + "', bubbles: true})); true");
        };
        // The list holds the focus before the keys arrive, as it would for a person who came to it
        // with Tab.
        page.evaluate(fmt::format("document.querySelector('{}').focus(); true", list));
        press_key("ArrowDown");
        page.evaluate("settled()");
        press_key("Enter");
        inspect(page, name + "-row");
        // The opened record is closed without saving, and then `back` is called as well, because
        // Enter may have led to another screen on which there is no panel to close.
        leave(page);
        back();
    }

    /// The screen itself, the pages of its own tabs and the forms that each opens.
    void walk_screen(DevTools& page, const std::string& name, const std::function<void()>& back) {
        // The screen must already be shown when this is called: it is inspected as it stands,
        // before anything is opened on it. open_row and open_forms either change nothing or end
        // with `back`, so the tabs below are read from the screen itself and not from a form.
        inspect(page, name);
        open_row(page, name, back);
        open_forms(page, name, back);
        // The tabs of the patient's card are left out because the test walks them itself, each as
        // a screen of its own; taken here, each of them would walk all the others again. Buttons
        // without an id cannot be pressed by name and are dropped.
        const auto pages = page.evaluate(
            "[...document.querySelectorAll('.screen [role=tab], .screen button[id^=catalogue-]')]"
            ".filter((b) => !b.closest('#patient-card .tabs')).map((b) => b.id).filter((id) => id)");
        for (const auto& each : pages) {
            const std::string id = each.get<std::string>();
            // The way back for a page under a tab has two steps: first the screen, then its tab,
            // since the screen drawn anew may start on another tab.
            const auto again = [&] {
                back();
                page.evaluate(fmt::format("press('#{}')", id));
                page.evaluate("settled()");
            };
            again();
            inspect(page, name + "-" + id);
            // Only the row and the forms follow here, not walk_screen, which would find the same
            // tabs again and not come to an end. Names grow along the way: under a tab with the id
            // tab-x, the row of the screen "card" is called card-tab-x-row.
            open_row(page, name + "-" + id, again);
            open_forms(page, name + "-" + id, again);
        }
    }

    /// Every entry of the main menu: the practice's by their Alt and digit, as their titles say, then the
    /// administration's from its menu.
    void walk_menu(DevTools& page, const std::string& who) {
        // Only direct children of the menu are taken. The ids and titles are read before the walk,
        // which redraws the page many times.
        const auto entries =
            page.evaluate("[...document.querySelectorAll('.menu > button')].map((b) => [b.id, b.title])");
        for (const auto& entry : entries) {
            const std::string id = entry[0].get<std::string>();
            const std::string key = entry[1].get<std::string>();
            // The whole title must be the shortcut, as the key is cut out of it below. A failed
            // ASSERT leaves walk_menu, not the test, so the caller goes on with its next step.
            ASSERT_THAT(key, testing::MatchesRegex("Alt\\+[1-9]")) << id;
            const auto open = [&] {
                // From another entry, so that the screen is drawn anew.
                page.evaluate(fmt::format("document.querySelector('.menu > button:not(#{})').click(); true", id));
                // Four characters are cut off, the length of "Alt+", so the title "Alt+3" sends
                // the key "3" with altKey set. The doubled braces are fmt's way to write a single
                // one.
                page.evaluate(
                    fmt::format("window.dispatchEvent(new KeyboardEvent('keydown', {{key: '{}', altKey: true}})); true",
                                key.substr(4)));
                // The entry marks itself as the current page. Without this wait the inspection
                // could still find the other entry's screen, which was opened a moment before.
                wait_for(page,
                         fmt::format("document.getElementById('{}').getAttribute('aria-current') === 'page'", id));
            };
            open();
            walk_screen(page, who + "-" + id, open);
        }
        // The same walk serves both users; one whose menu has no administration is done here.
        if (page.evaluate("!!document.getElementById('menu-administration')") != true) return;
        page.evaluate("press('#menu-administration')");
        wait_for(page, "!!document.querySelector('.menu-popup')");
        // The ids are read before the inspection, since the popup closes when the inspection moves
        // the focus out of it and its buttons would then be gone.
        const auto items = page.evaluate("[...document.querySelectorAll('.menu-popup button')].map((b) => b.id)");
        inspect(page, who + "-administration-menu");
        // Pressing the menu's button while the popup is already closed would open it again, so it
        // is pressed only if the popup is still there.
        page.evaluate("!document.querySelector('.menu-popup') || press('#menu-administration')");
        for (const auto& item : items) {
            const std::string id = item.get<std::string>();
            // Starts from the patients, so that an administration screen already open is left
            // first and then drawn anew. The first five characters of the id, the length of
            // "menu-", are cut off to get the name that open_administration takes: "menu-updates"
            // would become "updates".
            const auto open = [&] {
                page.evaluate("press('#menu-patients')");
                open_administration(page, id.substr(5));
                // Both must hold: the administration is the current page, and its popup has
                // closed. A popup still open would lie over the screen and be inspected along with
                // it.
                wait_for(page,
                         "document.getElementById('menu-administration').getAttribute('aria-current') === "
                         "'page' && !document.querySelector('.menu-popup')");
            };
            open();
            walk_screen(page, who + "-" + id, open);
        }
    }

    // The size last set by resize, for example "1000x604". It stands in the pictures' names and in
    // the failure messages, so the two rounds do not overwrite each other's pictures.
    std::string size;
    // Counted by inspect and printed at the end of the test; no expectation rests on it.
    int screens = 0;
};

TEST_F(ScreenWalkTest, EveryScreenSpeaksCzechFitsTheWindowAndWorksFromTheKeyboard) {
    // The database must be empty: the walk begins with the first run, which waits for a program
    // that has no administrator yet.
    database = DatabaseServer::shared().create_empty_database();
    // A computer where releases are built, so that the update screen offers publishing; nothing serves updates.
    sandbox.write("app-info.json",
                  fmt::format(R"({{"version": "4.0.33", "appUpdate": {{"webBaseUrl": "http://127.0.0.1:{}"}},
        "ftpPublish": {{"host": "127.0.0.1", "username": "vydavatel"}}}})",
                              nowhere.port()));
    // The program is started only after the file above is written, and is given the sandbox's
    // home.
    const auto program = start({}, sandbox.home());
    // The inspection script goes in with the usual helpers, so settled, walkFaults and shownErrors
    // are there before the first screen is inspected.
    auto page = attach(inspection);
    // The way in, as narrow as every screen after it: the first run, the login and its refusal.
    wait_for(*page, "!!document.getElementById('first-run')");
    resize(*page, 1000, 604);
    inspect(*page, "first-run");
    set_administrator(*page);
    wait_for(*page, "!!document.getElementById('login')");
    // An existing user with a wrong password, so that the refusal can be inspected after the form
    // itself.
    page->evaluate("type('[name=username]', 'talvoran') && type('[name=password]', 'spatne-heslo')");
    // The choice of workplace comes after the name is typed; waiting for it lets the inspection
    // see the form with all its fields.
    wait_for(*page, "!!document.querySelector('[name=workplaceId]')");
    inspect(*page, "login");
    page->evaluate("press('#login-submit')");
    wait_for(*page, "!!document.querySelector('#login .error')");
    inspect(*page, "login-refused");
    log_in(*page);
    // A patient with something on every list that needs no outside service, two beside her, and a batch.
    page->evaluate(R"((async () => {
        const [jana] = await Promise.all([
            ['Nováková', 'Jana', '8555011234', 'penicilin, ibuprofen'], ['Dvořák', 'Petr', '7001011237', ''],
            ['Svobodová-Procházková', 'Marie Magdalena', '6652121234', '']
        ].map(([lastName, firstName, birthNumber, allergies]) => talvoran.invoke('create_patient', {input: {
            lastName, firstName, birthNumber, sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies}})));
        const patientId = jana.id;
        await talvoran.invoke('create_patient_visit', {input: {patientId, workplaceId: 1, date: '2026-12-01',
            time: '08:30', primaryDiagnosis: 'J06.9', dekurz: 'Kašel tři dny, teplota 37,8 °C. Poslech čistý.'}});
        await talvoran.invoke('add_patient_diagnosis', {input: {patientId, codeMkn10: 'I10',
            name: 'Esenciální hypertenze', diagType: 'Hlavní', note: 'od roku 2019'}});
        await talvoran.invoke('save_patient_contact', {input: {patientId, lastName: 'Novák', firstName: 'Karel',
            relationship: 'manžel', street: 'Lipová 5', city: 'Brno', zip: '60200', phone: '777 123 456', email: '',
            status: ''}});
        await talvoran.invoke('save_patient_registration', {input: {patientId, workplaceId: 1,
            registrationDate: '2026-01-05', terminationDate: '', dpob: '', drok: '', dcid: ''}});
        await talvoran.invoke('save_patient_lab_result', {input: {patientId, category: 'BIOCHEMIE',
            date: '2026-12-01', time: '08:15', resultText: 'Glukóza 7,4 mmol/l'}});
        await talvoran.invoke('save_patient_vaccination', {input: {patientId, workplaceId: 1, date: '2026-11-20',
            vaccineName: 'Tetavax', batch: 'T123', doseOrder: 1}});
        await talvoran.invoke('save_patient_sick_leave', {input: {patientId, workplaceId: 1, issueDate: '2026-12-01',
            fromDate: '2026-12-01', diagnosisEntry: 'J06.9'}});
        await talvoran.invoke('create_billing_batch', {input: {insuranceCode: '111', batchType: '98',
            batchCharacter: 'P', year: 2026, month: 12, pointValue: '1.00', icz: '12345001', branchCode: '',
            collectUnbilledProcedures: false, skipIfEmpty: false, notes: 'prosinec'}});
        return true;
    })())");
    // The records were written by direct calls that the page's own screens took no part in, so it
    // starts again from the database. The reload also removes everything the scripts defined,
    // which is why the inspection is handed to add_helpers again before the next login.
    page->evaluate("location.reload(); true");
    wait_for(*page, "document.readyState === 'complete' && typeof talvoran === 'object'");
    add_helpers(*page, inspection);
    log_in(*page);

    // A screen of 1024 x 640 leaves the page about 1016 x 604 inside the window manager's frame; a wider frame less.
    for (const auto& [width, height] : {std::pair{1000, 604}, std::pair{1440, 880}}) {
        // All that follows runs once for each size on the same data. A step added here must
        // therefore leave the records as it found them, or the second round starts from something
        // else.
        resize(*page, width, height);
        const auto patients = [&] {
            // Through another entry, so that the list is drawn anew.
            page->evaluate("document.querySelectorAll('.menu > button')[1].click(); true");
            page->evaluate("press('#menu-patients')");
            // Exactly the three patients created above. A step that added or removed one would
            // leave every later return to this list waiting until it fails.
            wait_for(*page, "document.querySelectorAll('[data-patient]').length === 3");
        };
        patients();
        walk_screen(*page, "patient-list", patients);

        const auto card = [&] {
            patients();
            // Typed without accents and in small letters, the search still has to find Nováková.
            // She is the only one of the three with a visit, which this function waits for at its
            // end.
            page->evaluate("type('#search', 'novakova') && true");
            // The count starts with "1 z" once the list has narrowed from three patients to one.
            // Opening before that could bring up the card of another patient.
            wait_for(*page, "document.getElementById('patient-count').textContent.startsWith('1 z')");
            page->evaluate("press('#open-patient')");
            wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
        };
        card();
        page->evaluate("press('#visit-list [data-visit] [data-edit]')");
        wait_for(*page, "!!document.getElementById('visit-form')");
        inspect(*page, "card-visit-form");
        // The position is measured from the top of the window, so a banner scrolled out of view
        // has a negative one; at -40, say, the check fails. It is made while the visit's form is
        // open.
        EXPECT_EQ(page->evaluate("document.getElementById('patient-identity').getBoundingClientRect().top >= 0"), true)
            << "the banner stays in view at " << size;
        leave(*page);

        const auto tabs =
            page->evaluate("[...document.querySelectorAll('#patient-card [role=tab]')].map((tab) => tab.id)");
        for (const auto& tab : tabs) {
            const std::string id = tab.get<std::string>();
            const auto open = [&] {
                // The card is opened again only if it is gone, because a form or a row took its
                // place. Otherwise pressing the tab is enough, and the list and the search are
                // spared.
                if (page->evaluate("!!document.getElementById('patient-card')") != true) card();
                page->evaluate(fmt::format("press('#{}')", id));
                wait_for(*page,
                         fmt::format("document.getElementById('{}').getAttribute('aria-selected') === 'true'", id));
            };
            open();
            // The first picture of a tab with the id tab-sick_leave is named
            // walk-card-tab-sick_leave-1000x604. The function `open` is handed on as the way back,
            // so forms and rows return to this tab and not to the card's first one.
            walk_screen(*page, "card-" + id, open);
        }
        // The page's own question, as every deletion asks it.
        page->evaluate("press('#tab-sick_leave')");
        wait_for(*page, "!!document.querySelector('#patient-card [role=option]')");
        page->evaluate("press('#patient-card [role=option]')");
        // The delete button is disabled until a row is chosen, and the choice made just above has
        // to be drawn before the press can count.
        wait_for(*page, "!document.getElementById('delete-sick-leave').disabled");
        page->evaluate("press('#delete-sick-leave')");
        wait_for(*page, "!!document.getElementById('question-no')");
        inspect(*page, "card-sick-leave-question");
        // Answered with no, so the sick leave stays: the second size comes this way again and
        // needs a row to choose.
        page->evaluate("press('#question-no')");
        wait_for(*page, "!document.getElementById('question-text')");
        walk_menu(*page, "admin");
        // The walk through the menu has already inspected this screen as it opens. Here it is
        // inspected once more after a check for updates, when the publishing form has appeared.
        open_administration(*page, "updates");
        wait_for(*page, "!!document.getElementById('check-update')");
        page->evaluate("press('#check-update')");
        wait_for(*page, "!!document.getElementById('publish-release-form')");
        inspect(*page, "admin-updates-checked");
    }

    // A nurse sees fewer entries, and some of them only to read.
    page->evaluate(R"(talvoran.invoke('save_app_user_access', {input: {actorUsername: 'talvoran', userId: 0,
        username: 'sestra', newPassword: 'Sestra-heslo-1', fullName: 'Eva Malá', role: 'Sestra', defaultWorkplaceId: 1,
        allowedWorkplaceIds: [1], prava: 'Dávky pojišťovnám:R\nFaktury pojišťovnám:R\nPokladna ambulance:W\nKniha jízd:W'}})
        .then(() => true))");
    // The nurse's account is created while the administrator is still logged in, since the call
    // names that account as the one who acts. Only then does the login change.
    page->evaluate("press('#logout')");
    log_in(*page, "sestra", "Sestra-heslo-1");
    // The window still has the 1440x880 of the loop's last round. The nurse's screens are walked
    // only at the narrow size, where something is most likely not to fit.
    resize(*page, 1000, 604);
    // The word "nurse" in the names keeps these pictures apart from the administrator's pictures
    // of the same entries and size.
    walk_menu(*page, "nurse");
    // open_row and open_forms pass silently over a list without rows or a button that stays
    // disabled. A number lower than usual is then the only sign that part of the walk was left
    // out.
    std::cout << "screens inspected: " << screens << "\n";
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
