/*
 * Opens the program's screens in a real window of several sizes and measures in the page whether
 * texts, columns, buttons and bars fit. The script in `column_helpers` is loaded on attaching; its
 * functions return lists of faults, and the tests expect these to be empty, so a failure names the
 * text that was cut. `walk_the_lists` fills one database with long values and goes through the
 * lists in turn, with and without a panel beside them. The later tests cover the diary, the
 * patient list's bar and the head bar. Many helpers find nothing wrong where nothing is drawn, so
 * the waits before each measurement matter.
 */
#include <gmock/gmock.h>

#include <optional>
#include <utility>

#include "support/database_server.h"
#include "support/timing.h"
#include "window_fixture.h"

// The columns that a row is read by stay whole on a small screen and on a large one; the others give way first.
namespace talvoran::test {
namespace {

using testing::IsEmpty;

/// What is cut in a list: a head that does not hold its label, a cell of a column named in `readBy` that does not
/// hold its text, a column of `readBy` that is not shown, and rows that must be scrolled sideways.
constexpr char column_helpers[] = R"(
// Measured once the frames in flight are drawn: a list that a late style sheet narrows shows its columns anew.
window.cutColumns = (list, readBy) => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)))
    .then(() => cutColumnsNow(list, readBy));
window.cutColumnsNow = (list, readBy) => {
    const faults = [];
    const cut = (element) => element.scrollWidth > element.clientWidth + 1;
    // A text that overflows its cell by less than a pixel loses its last characters to the ellipsis all the same.
    const clipped = (cell) => {
        const text = document.createRange();
        text.selectNodeContents(cell);
        const style = getComputedStyle(cell);
        const room = cell.getBoundingClientRect().width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return cut(cell) || text.getBoundingClientRect().width > room + 0.05;
    };
    const heads = [...document.querySelectorAll(list + ' .head-cell')];
    const labels = heads.map((head) => head.textContent.replace(/ [▲▼]$/, ''));
    const seen = document.querySelector(list + ' .list-head').getBoundingClientRect();
    for (const head of heads) {
        if (clipped(head)) faults.push('head ' + head.textContent);
        if (head.getBoundingClientRect().right > seen.right + 1) faults.push('beyond the list: ' + head.textContent);
    }
    for (const label of readBy) {
        const at = labels.indexOf(label);
        if (at < 0) { faults.push('no column ' + label); continue; }
        for (const row of document.querySelectorAll(list + ' .list-row')) {
            const cell = row.children[at];
            if (clipped(cell)) faults.push(label + ': ' + cell.textContent);
        }
    }
    const rows = document.querySelector(list + ' .list-rows');
    if (rows && rows.scrollWidth > rows.clientWidth + 1) faults.push('rows scroll sideways');
    return faults;
};
// The names of the head bar that do not show whole, and the parts of a visit's head that take more than one line
// or are cut without their whole text in a tooltip.
window.cutNames = () => [...document.querySelectorAll('.top .brand, .top .who-name, .top .who-place')]
    .filter((name) => name.getBoundingClientRect().width > 0)
    .filter((name) => name.scrollWidth > name.clientWidth + 1 || name.scrollHeight > name.clientHeight + 1)
    .map((name) => name.className + ': ' + name.textContent);
// The names of the head bar that take more than one line, or are cut where the bar's tooltip does not hold them whole,
// and a bar that scrolls sideways.
window.headBarFaults = () => {
    const bar = document.querySelector('header.top');
    const who = document.getElementById('session-user');
    const faults = [...bar.querySelectorAll('.brand-long, .brand-short, .who-name, .who-place')]
        .filter((name) => name.getBoundingClientRect().width > 0).flatMap((name) => {
            const range = document.createRange();
            range.selectNodeContents(name);
            const lines = new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.top))).size;
            const cut = name.scrollWidth > name.clientWidth + 1 || name.scrollHeight > name.clientHeight + 1;
            const told = (name.closest('[title]')?.title ?? '').includes(name.textContent);
            return lines > 1 || (cut && !told) ? [`${name.textContent}: ${lines} lines${cut ? ', cut' : ''}`] : [];
        });
    if (bar.scrollWidth > bar.clientWidth + 1 || document.documentElement.scrollWidth > innerWidth)
        faults.push('the bar scrolls sideways');
    if (!who.title.includes(who.querySelector('.who-name').textContent)) faults.push('no title: ' + who.title);
    return faults;
};
window.wrappedVisitParts = () => [...document.querySelectorAll('#visit-list .visit header > *')].flatMap((part) => {
    const range = document.createRange();
    range.selectNodeContents(part);
    const lines = new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size;
    const cut = part.scrollWidth > part.clientWidth + 1 && part.title !== part.textContent;
    return lines > 1 || cut ? [`${part.textContent}: ${lines} lines${cut ? ', cut' : ''}`] : [];
});
// The cells of a column that are cut without their whole text in a title.
window.cutWithoutTitle = (list, label) => {
    const at = [...document.querySelectorAll(list + ' .head-cell')].map((head) => head.textContent).indexOf(label);
    if (at < 0) return ['no column ' + label];
    return [...document.querySelectorAll(list + ' .list-row')].map((row) => row.children[at])
        .filter((cell) => cell.scrollWidth > cell.clientWidth + 1 && cell.querySelector('[title]')?.title !== cell.textContent)
        .map((cell) => label + ': ' + cell.textContent);
};
// The boxes that scroll sideways.
window.scrollSideways = (boxes) => boxes.filter((box) => {
    const element = document.querySelector(box);
    return !element || element.scrollWidth > element.clientWidth + 1;
});
// The fields of a form whose value does not show whole.
window.cutFields = (form) => [...document.querySelectorAll(form + ' input')]
    .filter((field) => field.scrollWidth > field.clientWidth + 1).map((field) => field.name + ': ' + field.value);
// The lines that a text takes, and whether the box that clips it cuts it.
const textLines = (range) => new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.top))).size;
const clipOf = (element) => {
    for (let box = element.parentElement; box; box = box.parentElement)
        if (getComputedStyle(box).overflowX !== 'visible') return box.getBoundingClientRect();
    return document.documentElement.getBoundingClientRect();
};
// Each place under `root` where `text` takes more than one line or runs beyond the box that clips it.
window.splitTexts = (root, text) => {
    const faults = [];
    const walker = document.createTreeWalker(document.querySelector(root), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(text);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + text.length);
        const lines = textLines(range);
        const cut = range.getBoundingClientRect().right > clipOf(node.parentElement).right + 0.5;
        if (lines > 1 || cut) faults.push(`${text}: ${lines} lines${cut ? ', cut' : ''}`);
    }
    return faults;
};
// The buttons shown under `root` whose label takes more than one line or does not show whole.
window.wrappedButtons = (root) => [...document.querySelectorAll(root + ' button')].filter((button) => button.offsetWidth > 0)
    .filter((button) => {
        const range = document.createRange();
        range.selectNodeContents(button);
        return textLines(range) > 1 || button.scrollWidth > button.clientWidth + 1;
    }).map((button) => button.textContent);
// Heads of a table whose words run into each other.
window.joinedHeads = (table) => {
    const words = [...document.querySelectorAll(table + ' th')].map((head) => {
        const range = document.createRange();
        range.selectNodeContents(head);
        return [head.textContent, range.getBoundingClientRect()];
    }).filter(([text]) => text.trim());
    return words.slice(1).filter(([, box], at) => box.left - words[at][1].right < 8).map(([text]) => text);
};
)";

class ListColumnsTest : public WindowTest {
protected:
    // The database has to be chosen before a test calls `start()`, since the program is launched
    // against it.
    ListColumnsTest() { database = DatabaseServer::shared().create_empty_database(); }

    // The list must be drawn with its head before this is called, and callers wait for a row too,
    // as a list without rows would have only its heads measured. The heads are checked for every
    // column, while cells are checked only for the labels in `read_by`. A sort mark is taken off a
    // head first, so "Datum ▲" still matches "Datum"; a label that matches no head is reported as
    // a fault.
    void expect_whole(DevTools& page, const std::string& list, const std::vector<std::string>& read_by) const {
        // Dumping to JSON makes quoted and escaped script literals, so a selector with quotes or a
        // label with Czech letters arrives unchanged.
        const auto faults =
            page.evaluate("cutColumns(" + nlohmann::json(list).dump() + ", " + nlohmann::json(read_by).dump() + ")");
        EXPECT_THAT(faults.get<std::vector<std::string>>(), IsEmpty())
            << list << " at " << page.evaluate("innerWidth").dump();
    }

    /// The patient of the diary's tests, whose name, birth number and phone fill a narrow cell; `list_note` is the
    /// patient list's note, none where empty.
    std::int64_t add_diary_patient(const std::string& list_note = "") {
        // NULLIF turns the default empty note into NULL, so the patient then has no note rather
        // than an empty one.
        db().execute(
            "INSERT INTO pacienti (prijmeni, jmeno, rodne_cislo, pojistovna_kod, telefon, poznamka_seznam) VALUES "
            "('Procházková-Veselá', 'Marie', '530718/1234', '111', '+420 603 123 456', NULLIF(?, ''))",
            list_note);
        // There is no WHERE, so the helper counts on this being the only patient in the database.
        return db().one<std::int64_t>("SELECT id FROM pacienti");
    }

    /// A diary entry of the patient today at `time`, today being the day that the diary's cells name in the local
    /// zone (the date in UTC is another day near midnight).
    static void add_entry_today(DevTools& page, std::int64_t patient, const std::string& time,
                                const std::string& summary) {
        // Doubled braces are fmt's way of writing single ones in the script. `getMonth()` counts
        // from 0, so March gives 2 + 1 = 3, padded to "03". The summary is quoted by JSON, but
        // `time` goes between plain quotes and must hold none itself.
        page.evaluate(fmt::format(
            "(() => {{ const d = new Date(); const today = `${{d.getFullYear()}}-${{String(d.getMonth() + 1)"
            ".padStart(2, '0')}}-${{String(d.getDate()).padStart(2, '0')}}`; return talvoran.invoke("
            "'save_calendar_event', {{input: {{patientId: {}, dateStart: today, timeStart: '{}', summary: {}, "
            "completed: false}}}}).then(() => true); }})()",
            patient, time, nlohmann::json(summary).dump()));
    }

    /// The window sized so that its page is `width` × `height`.
    static void give_page_size(DevTools& page, int width, int height) {
        // The window is resized from outside, as a person or a window manager would do it, so the
        // page has to follow by itself.
        desktop->run("xdotool", {"windowsize", "--sync", desktop->window_titled("Talvoran"), std::to_string(width),
                                 std::to_string(height)});
        // The page is laid out anew some time after the window has changed. The comparison is
        // exact, so it holds only where one CSS pixel is one screen pixel.
        wait_until("the page has its size", [&] {
            return page.evaluate(fmt::format("innerWidth === {} && innerHeight === {}", width, height)) == true;
        });
    }

    /// Opens a list's first row as a double click does.
    static void open_first_row(DevTools& page, const std::string& list) {
        // The event bubbles so that a handler on an element above the row receives it too. The
        // list must already have a row, or the script fails on null. The closing `true` gives the
        // evaluation a plain result.
        page.evaluate("document.querySelector(" + nlohmann::json(list + " .list-row").dump() +
                      ").dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); true");
    }

    /// `page_size` is the page of a window that the window manager's frame leaves on a screen of that size.
    void walk_the_lists(std::optional<std::pair<int, int>> page_size = {}) {
        // One program and one database serve the whole walk, so later steps build on the rows put
        // in first. Without `page_size` the window keeps the size it opened with on the suite's
        // desktop.
        const auto program = start();
        const auto page = attach(column_helpers);
        if (page_size) give_page_size(*page, page_size->first, page_size->second);
        set_administrator(*page);
        // A workplace named as practices name theirs: the head bar and the visits show it beside the user's name.
        db().execute("UPDATE pracoviste SET nazev = 'Praktický lékař MUDr. Marie Nováková' WHERE id = 1");
        // The login comes after the workplace is renamed, so that the session starts with the long
        // name.
        log_in(*page);
        EXPECT_THAT(page->evaluate("cutNames()").get<std::vector<std::string>>(), IsEmpty())
            << "the head bar at " << page->evaluate("innerWidth").dump();
        // Rows as long as a practice's get: a long insurer name, a long note, a whole purpose, a sent certificate whose
        // number, built from the stand-in IČPE, carries its mark.
        page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková-Šťastná', firstName: 'Jana',
            birthNumber: '8555011234', insuranceCode: '111', phone: '', email: '', allergies: ''}}).then(() => true))");
        // Only one patient has been created so far, so the query needs no condition.
        const auto patient = db().one<std::int64_t>("SELECT id FROM pacienti");
        page->evaluate(R"(talvoran.invoke('create_patient_visit', {input: {patientId: )" + std::to_string(patient) +
                       R"(, workplaceId: 1, date: '2026-12-01', time: '08:30', primaryDiagnosis: 'J06.9',
            secondaryDiagnoses: 'I10, E11.9', dekurz: 'Kašel tři dny.'}}).then(() => true))");
        // The receipt is written straight into its table with its state already set to sent, so
        // that the list can show one without anything being sent. The amount of 12345.50 and the
        // long purpose make the row wide.
        db().execute(
            "INSERT INTO pokladni_doklady (cislo_dokladu, pacient_id, datum_vystaveni, cas_vystaveni, castka_celkem, "
            "ucel_souhrn, zpusob_uhrady, eet_stav, fik) VALUES ('2026000123', ?, CURDATE(), '10:15', 12345.50, "
            "'Potvrzení pro zaměstnavatele', 'Platební kartou', 'ODESLANO', "
            "'b3a1c2d4-1e2f-4a5b-9c8d-0123456789ab-ff')",
            patient);
        // Both ends of the period are filled in, 1 to 31 December, so the "Od – do" column has two
        // full dates to hold.
        db().execute(
            "INSERT INTO neschopenky (pacient_id, pracoviste_id, cislo_pn, datum_vystaveni, neschopnost_od, "
            "neschopnost_do, odeslana_cssz) VALUES (?, 1, '000000002612010001', '2026-12-01', '2026-12-01', "
            "'2026-12-31', "
            "TRUE)",
            patient);
        // Nothing is collected into the batch, and `skipIfEmpty` is false so that it is created
        // all the same; its document is added further down. The number 123 is what the batch is
        // found by later.
        page->evaluate(R"(talvoran.invoke('create_billing_batch', {input: {insuranceCode: '111', batchType: '98',
            isDayCareBatch: false, batchCharacter: 'P', year: 2026, month: 11, batchNumber: 123, pointValue: '',
            icz: '', branchCode: '', collectUnbilledProcedures: false, workplaceId: null, insuranceKind: '1',
            skipIfEmpty: false, split98And90: false, onlyCorrectionItems: false, vzpDrVersion: null,
            notes: 'Opravená dávka po kontrole pojišťovnou'}}).then(() => true))");

        page->evaluate("press('#menu-billing')");
        wait_for(*page, "!!document.querySelector('#batch-list .list-row')");
        // A column left out of these names may cut its cells when room is short, though its head
        // must still hold its label.
        expect_whole(*page, "#batch-list", {"Č.", "Období", "Pojišťovna", "Typ", "Dokl.", "Body", "Kč"});
        pictures(*page, "batch-list");
        // The month-end panel takes room beside the list, and the same seven columns have to stay
        // whole in what is left.
        page->evaluate("press('#open-month-end')");
        wait_for(*page, "!!document.getElementById('month-end')");
        expect_whole(*page, "#batch-list", {"Č.", "Období", "Pojišťovna", "Typ", "Dokl.", "Body", "Kč"});
        pictures(*page, "batch-list-with-panel");

        // The batch's documents beside its text, a record file wider than the panel: that scrolls in its own box.
        const auto batch = db().one<std::int64_t>("SELECT id FROM davky WHERE cislo_davky = 123");
        // The batch was created empty, so its document is inserted here. Six-digit points and a
        // price with hellers fill the number columns.
        db().execute(
            "INSERT INTO davka_doklady (davka_id, typ_vety, cislo_dokladu, pojistovna_kod, cislo_pojistence, "
            "zakladni_diagnoza, celkem_body, celkem_cena_kc) VALUES (?, 'A', 1234567, '111', '8555011234', 'J06.9', "
            "123456, 123456.50)",
            batch);
        // Selecting from the document just inserted supplies its id without a separate query. The
        // batch has one document, so this adds one procedure line.
        db().execute(
            "INSERT INTO davka_vykony (doklad_id, davka_id, datum_vykonu, kod_vykonu, pocet, odbornost, body, "
            "diagnoza, "
            "cislo_pojistence) SELECT id, davka_id, '2026-11-05', '09543', 1, '001', 123456, 'J06.9', '8555011234' "
            "FROM davka_doklady WHERE davka_id = ?",
            batch);
        // Pressing the row selects the batch; opening it is a separate button, which is waited for
        // until it can be pressed.
        page->evaluate("press('#batch-list [role=option]')");
        wait_for(*page, "ready('#open-batch')");
        page->evaluate("press('#open-batch')");
        wait_for(*page, "!!document.querySelector('#batch-documents .list-row')");
        // The shorter set of columns, expected once the batch's text takes part of the width; with
        // the full width seven are expected.
        const std::vector<std::string> document = {"Dokl.", "Pacient", "Body", "Kč"};
        expect_whole(*page, "#batch-documents", {"Dokl.", "Č. pojištěnce", "Pacient", "Dg.", "Diagnóza", "Body", "Kč"});
        page->evaluate("press('#show-batch-text')");
        wait_for(*page, "!!document.getElementById('batch-text')");
        expect_whole(*page, "#batch-documents", document);
        // The long lines of the text must scroll inside their own box. Were they to widen the main
        // area instead, its scroll width would exceed its visible width.
        EXPECT_EQ(page->evaluate("document.getElementById('batch-detail').querySelector('.area-main').scrollWidth <= "
                                 "document.getElementById('batch-detail').querySelector('.area-main').clientWidth"),
                  true)
            << "the batch beside its text scrolls sideways";
        pictures(*page, "batch-documents-with-text");
        // Beside the document's editor too: a long name is cut, whole in its title, and the editor's lines fit.
        page->evaluate("press('#batch-documents [role=option]')");
        wait_for(*page, "ready('#edit-document')");
        page->evaluate("press('#edit-document')");
        wait_for(*page, "!!document.querySelector('#document-form-procedures input')");
        // "Pacient" is not named here, since beside the editor it may be cut; the next check
        // covers it on other terms.
        expect_whole(*page, "#batch-documents", {"Dokl.", "Body", "Kč"});
        // A cut cell passes if an element in it has a title equal to the cell's whole text. This
        // helper compares heads as they stand, without taking off a sort mark, so the list must
        // not be sorted by "Pacient" here.
        EXPECT_THAT(page->evaluate("cutWithoutTitle('#batch-documents', 'Pacient')").get<std::vector<std::string>>(),
                    IsEmpty());
        // The helper also returns the selector of a box that is not in the page, so a renamed
        // element fails the check instead of passing unseen.
        EXPECT_THAT(page->evaluate("scrollSideways(['#batch-detail .area-main', '#document-lines', "
                                   "'#batch-edit-panel .workspace-body', '#document-form-procedures'])")
                        .get<std::vector<std::string>>(),
                    IsEmpty())
            << "the batch beside its document at " << page->evaluate("innerWidth").dump();
        // A form without inputs would give an empty result, which is why the editor's fields are
        // waited for before this.
        EXPECT_THAT(page->evaluate("cutFields('#document-form')").get<std::vector<std::string>>(), IsEmpty())
            << "the document's editor at " << page->evaluate("innerWidth").dump();
        // Two neighbouring heads need at least 8 pixels between their words: a word ending at 100
        // with the next starting at 107 is reported, one starting at 108 is not. The words
        // themselves are measured, not the cells, whose edges touch anyway.
        EXPECT_THAT(page->evaluate("joinedHeads('#document-form-procedures')").get<std::vector<std::string>>(),
                    IsEmpty());
        // The selected document's lines below the list keep their height: the column scrolls to them.
        EXPECT_EQ(page->evaluate("(({scrollHeight, clientHeight}) => scrollHeight <= clientHeight + 1)(document."
                                 "getElementById('document-lines'))"),
                  true);
        pictures(*page, "batch-documents-with-editor");
        // The lines lie below the list in a column that scrolls, so they are brought into view for
        // the second picture.
        page->evaluate("document.getElementById('document-lines').scrollIntoView({block: 'end'}); true");
        pictures(*page, "batch-documents-with-editor-lines");
        // Back to the list of batches before the next screen is chosen from the menu.
        page->evaluate("press('#back-to-batches')");
        wait_for(*page, "!!document.querySelector('#batch-list .list-row')");

        page->evaluate("press('#menu-practice-cash')");
        wait_for(*page, "!!document.querySelector('#practice-receipt-list .list-row')");
        expect_whole(*page, "#practice-receipt-list", {"Číslo", "Datum", "Pacient", "Účel", "Kč"});
        // The table of sums is no list with `.head-cell` heads, so only the distance between its
        // head words is checked.
        EXPECT_THAT(page->evaluate("joinedHeads('#receipt-sums')").get<std::vector<std::string>>(), IsEmpty());
        pictures(*page, "receipt-overview");

        page->evaluate("press('#menu-patients')");
        wait_for(*page, "!!document.querySelector('[data-patient]')");
        // The second press runs only if the first one succeeded, as the button opens the patient
        // chosen in the list.
        page->evaluate("press('[data-patient]') && press('#open-patient')");
        wait_for(*page, "!!document.getElementById('patient-card')");
        // The visits beside the print panel keep each part of a visit's head on one line.
        page->evaluate("press('#tab-visits')");
        wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
        page->evaluate("press('#visit-list [data-visit] header button')");
        wait_for(*page, "!!document.getElementById('visit-print-panel')");
        // Lines are counted by the distinct rounded tops of the text's boxes: tops of 10.2 and
        // 10.4 both round to 10 and make one line, while 10 and 26 make two. A part on one line
        // may be cut only if its title equals its whole text.
        EXPECT_THAT(page->evaluate("wrappedVisitParts()").get<std::vector<std::string>>(), IsEmpty())
            << "the visits beside the print panel at " << page->evaluate("innerWidth").dump();
        pictures(*page, "visits-with-print-panel");
        // The panel is closed by its label before another tab is chosen. `click()` returns
        // nothing, hence the closing `true`.
        page->evaluate("document.querySelector('#visit-print-panel [aria-label=\"Zavřít panel\"]').click(); true");

        page->evaluate("press('#tab-sick_leave')");
        wait_for(*page, "!!document.querySelector('#patient-card .list-row')");
        const std::vector<std::string> certificate = {"Vystaveno", "Číslo rozhodnutí", "Od – do", "Stav"};
        // The selector takes in the whole card, so it relies on the certificates being the only
        // such list drawn there.
        expect_whole(*page, "#patient-card", certificate);
        page->evaluate("press('#patient-card .list-row')");
        wait_for(*page, "ready('#open-sick-leave')");
        page->evaluate("press('#open-sick-leave')");
        wait_for(*page, "!!document.querySelector('#patient-card .workspace')");
        // Beside the form the day of issue gives way: the period begins with it.
        expect_whole(*page, "#patient-card .area-main", {"Číslo rozhodnutí", "Od – do", "Stav"});
        pictures(*page, "sick-leave-list-with-panel");

        open_administration(*page, "users");
        wait_for(*page, "!!document.querySelector('#users-list .list-row')");
        // The users are measured twice with the same columns, first at full width and then beside
        // the editing panel, where nothing may give way.
        expect_whole(*page, "#users-list", {"Login", "Jméno", "Role"});
        page->evaluate("press('#users-list .list-row')");
        wait_for(*page, "ready('#edit-user')");
        page->evaluate("press('#edit-user')");
        wait_for(*page, "!!document.getElementById('user-panel')");
        expect_whole(*page, "#users-list", {"Login", "Jméno", "Role"});
        pictures(*page, "users-with-panel");

        // A workplace's allowed procedures, beside a procedure's note too: the note is read whole.
        page->evaluate(R"(talvoran.invoke('save_workplace_procedure', {input: {workplaceId: 1, code: '09543',
            note: 'jen dospělí'}}).then(() => true))");
        open_administration(*page, "catalogues");
        wait_for(*page, "!!document.querySelector('#workplace-procedures-list .list-row')");
        // The code and the note are what must be whole here; the procedure's name may be
        // shortened.
        const std::vector<std::string> procedure = {"Kód", "Poznámka"};
        expect_whole(*page, "#workplace-procedures-list", procedure);
        open_first_row(*page, "#workplace-procedures-list");
        wait_for(*page, "!!document.getElementById('workplace-procedure-form')");
        expect_whole(*page, "#workplace-procedures-list", procedure);
        pictures(*page, "workplace-procedures-with-panel");

        // A bundle's items in its panel, with one of them open: the item is read by its code, name and quantity.
        page->evaluate(R"(talvoran.invoke('save_procedure_bundle', {input: {name: 'Prohlídka pro řidiče',
            defaultDiagnosis: 'Z00.0', sortOrder: null}}).then((bundle) => talvoran.invoke('save_procedure_bundle_item',
            {input: {bundleId: bundle.id, itemType: 'V', groupCode: '', code: '01021', name: 'Komplexní vyšetření',
            quantity: '1', unitPriceKc: '', diagnosis: 'Z00.0', sortOrder: null}})).then(() => true))");
        open_administration(*page, "bundles");
        // The bundle is waited for and opened by its name, so the step does not depend on its
        // place among other bundles. The item was saved in a call chained to the bundle's, because
        // it needs the new bundle's id.
        wait_for(*page, "shows('#procedure-bundles', 'Prohlídka pro řidiče')");
        page->evaluate("openRowWith('#procedure-bundles', 'Prohlídka pro řidiče')");
        wait_for(*page, "!!document.querySelector('#bundle-items .list-row')");
        // The same three columns are expected before and after an item's form opens, although the
        // form narrows the list.
        const std::vector<std::string> item = {"Kód", "Název", "Množství"};
        expect_whole(*page, "#bundle-items", item);
        open_first_row(*page, "#bundle-items");
        wait_for(*page, "!!document.getElementById('bundle-item-form')");
        expect_whole(*page, "#bundle-items", item);
        pictures(*page, "bundle-items");
        close(*program);
    }
};

// The tightest desktop of the walk, where columns compete for room.
class SmallScreenListColumnsTest : public ListColumnsTest {
protected:
    // GoogleTest calls this once before the suite's first test, so the desktop exists by the time
    // a test starts the program on it.
    static void SetUpTestSuite() { desktop = new Desktop(1024, 640); }
};

// The same walk with room to spare, which shows that the layout for wide screens does not cut
// these columns either.
class LargeScreenListColumnsTest : public ListColumnsTest {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(1440, 880); }
};

TEST_F(SmallScreenListColumnsTest, ReadByColumnsStayWhole) {
    walk_the_lists();
}

TEST_F(LargeScreenListColumnsTest, ReadByColumnsStayWhole) {
    walk_the_lists();
}

// A window of its own size on a large screen, as a 1024 x 640 screen leaves the page of a framed window.
using FramedWindowListColumnsTest = ListColumnsTest;

// A frame that takes 8 pixels of width and 36 of height leaves 1024 - 8 = 1016 by 640 - 36 = 604
// for the page.
TEST_F(FramedWindowListColumnsTest, ReadByColumnsStayWholeAt1016x604) {
    walk_the_lists(std::pair{1016, 604});
}

// The diary's week keeps a patient's birth number whole and its bar's buttons on one line, as the patient list's bar
// below the list does, on the page of a framed 1024 x 640 screen and on a large one, beside a form too.
TEST_F(FramedWindowListColumnsTest, TheDiarysWeekAndThePatientListsBarHoldTheirTexts) {
    // Both sizes are tried in one run of the program, so the second round starts from what the
    // first one left in the database and on the screen.
    const auto program = start();
    const auto page = attach(column_helpers);
    set_administrator(*page);
    log_in(*page);
    // The patient starts with a note, so the bar's note form has a stored text to open with.
    const auto patient = add_diary_patient("volat dopoledne");
    // Two entries at the same hour have to share one place in the week, which leaves each less
    // room for the birth number.
    for (const char* summary : {"Kontrola tlaku a cukru", "Odběr krve"})
        add_entry_today(*page, patient, "08:00", summary);
    // The birth number is looked for in the text nodes of the calendar, and each place found must
    // be on one line and within the box that clips it. Broken after the slash, it would be
    // reported as "530718/1234: 2 lines". A number that is not found gives no fault, so the
    // entries must be drawn before this is called.
    const auto expect_held = [&](const std::string& where) {
        const auto at = " at " + page->evaluate("innerWidth").dump() + " " + where;
        EXPECT_THAT(page->evaluate("splitTexts('#calendar', '530718/1234')").get<std::vector<std::string>>(), IsEmpty())
            << at;
        // Buttons that take no room on the page are passed over; of the others, a label that wraps
        // and a label that is cut both count as faults.
        EXPECT_THAT(page->evaluate("wrappedButtons('.calendar-toolbar')").get<std::vector<std::string>>(), IsEmpty())
            << at;
        EXPECT_THAT(page->evaluate("scrollSideways(['#calendar .area-main', '.calendar-grid'])")
                        .get<std::vector<std::string>>(),
                    IsEmpty())
            << at;
    };
    // Called in each state of the bar, as the open form and the refusal each add content that
    // could push buttons onto a second line.
    const auto expect_bar_held = [&](const std::string& where) {
        const auto at = " at " + page->evaluate("innerWidth").dump() + " " + where;
        EXPECT_THAT(page->evaluate("wrappedButtons('#patient-list .footer')").get<std::vector<std::string>>(),
                    IsEmpty())
            << at;
        EXPECT_THAT(page->evaluate("scrollSideways(['#patient-list .footer'])").get<std::vector<std::string>>(),
                    IsEmpty())
            << at;
    };
    for (const auto& [width, height] : {std::pair{1016, 604}, std::pair{1440, 880}}) {
        give_page_size(*page, width, height);
        page->evaluate("press('#menu-calendar')");
        // The press is itself the condition, so it is tried again until the button is there to be
        // pressed.
        wait_for(*page, "press('#calendar-week')");
        // Exactly two entries are waited for, since measuring with one drawn would miss the
        // crowded case.
        wait_for(*page, "document.querySelectorAll('#calendar [data-event]').length === 2");
        // A callback asked for within a frame runs in the next one, so after two of them the
        // changed layout has been through a frame.
        page->evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
        expect_held("in the week");
        picture(*page, fmt::format("diary-week-{}x{}", width, height));
        page->evaluate("press('#calendar [data-event] .event-open')");
        wait_for(*page, "!!document.getElementById('calendar-panel')");
        expect_held("beside an entry");
        picture(*page, fmt::format("diary-week-with-entry-{}x{}", width, height));
        // The next views and the next round are to start without the panel beside the week.
        page->evaluate("document.querySelector('#calendar-panel [aria-label=\"Zavřít panel\"]').click(); true");

        page->evaluate("press('#menu-patients')");
        // The condition both chooses the patient and looks for a button of the bar, so it goes on
        // pressing the row until that button shows.
        wait_for(*page, "press('[data-patient]') && !!document.getElementById('toggle-waiting')");
        expect_bar_held("with a patient chosen");
        picture(*page, fmt::format("patient-list-bar-{}x{}", width, height));
        page->evaluate("press('#edit-list-note')");
        wait_for(*page, "!!document.getElementById('list-note')");
        expect_bar_held("with the note open");
        picture(*page, fmt::format("patient-list-bar-note-{}x{}", width, height));
        // Refused since another workstation changed the note meanwhile: the refusal stands in the bar beside them.
        db().execute("UPDATE pacienti SET poznamka_seznam = ? WHERE id = ?", fmt::format("volat v {}", width), patient);
        page->evaluate("type('#list-note', 'volat večer')");
        page->evaluate("press('#save-list-note')");
        // The form was opened before the update above, so "volat večer" was typed over a note that
        // is no longer the stored one.
        wait_for(*page, "!!document.querySelector('#patient-list .error')");
        expect_bar_held("after a refusal");
        picture(*page, fmt::format("patient-list-bar-refused-{}x{}", width, height));
        // The form is left through its quiet button, and the next step opens it again for the
        // second case.
        page->evaluate("press('#patient-list .footer form button.quiet')");
        // Saved as it was read while another workstation changed it: nothing is written, and the list shows theirs.
        page->evaluate("press('#edit-list-note')");
        wait_for(*page, "!!document.getElementById('list-note')");
        // The update falls after the form is open and nothing is typed afterwards, so what is sent
        // back is the text the form was opened with. The width in the note makes it differ between
        // rounds: "volat po 1016", then "volat po 1440".
        db().execute("UPDATE pacienti SET poznamka_seznam = ? WHERE id = ?", fmt::format("volat po {}", width),
                     patient);
        page->evaluate("press('#save-list-note')");
        // Both signs are needed: the row with the other workstation's note and the notice that
        // nothing was saved. The note of the earlier round cannot satisfy this, as it holds the
        // other width.
        wait_for(*page, fmt::format("textOf('[data-patient]').includes('volat po {}') && "
                                    "textOf('.notices').includes('Poznámka se nezměnila, nic nebylo uloženo.')",
                                    width));
        // The database is read as well, since the page alone would not show that the other
        // workstation's note was left in place.
        EXPECT_EQ(db().one<std::string>("SELECT poznamka_seznam FROM pacienti"), fmt::format("volat po {}", width));
        expect_bar_held("after a note saved unchanged");
        picture(*page, fmt::format("patient-list-bar-unchanged-{}x{}", width, height));
    }
    close(*program);
}

// The head bar keeps the user's name and the workplace's on a line each, the default account's long name too, cut where
// room runs out with the whole text in the tooltip, on the page of a framed 1024 x 640 screen and on a large one.
// A busy day's cell of the month shows as many of its entries as fit whole, each with its patient's lines, and the
// button for the rest below them, on the page of a framed 1024 x 640 screen and on a large one.
TEST_F(FramedWindowListColumnsTest, TheMonthsCellShowsABusyDaysEntriesWhole) {
    const auto program = start();
    const auto page = attach(column_helpers);
    set_administrator(*page);
    log_in(*page);
    const auto patient = add_diary_patient();
    // Eight entries, one an hour from "08:00" to "15:00", are meant to be more than a day's cell
    // can hold at either size; `{:02}` pads 8 to "08".
    for (int hour = 8; hour < 16; ++hour) add_entry_today(*page, patient, fmt::format("{:02}:00", hour), "Kontrola");
    page->evaluate("press('#menu-calendar')");
    wait_for(*page, "press('#calendar-month')");
    for (const auto& [width, height] : {std::pair{1016, 604}, std::pair{1440, 880}}) {
        give_page_size(*page, width, height);
        // The wait is tied to today's cell, where the entries were saved, and not to just any cell
        // of the month.
        wait_for(*page, "!!document.querySelector('.calendar-grid.month .today [data-event]')");
        // The cells are measured after the month's frame and drawn again with what fits.
        page->evaluate(
            "new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => "
            "requestAnimationFrame(() => done(true)))))");
        // `shown` counts the entries drawn, `cut` lists those whose content is taller than their
        // box, and `more` is true only if the button exists and its lower edge lies within the
        // cell. A missing button and one pushed out of the cell therefore both give false.
        const auto cell = page->evaluate(R"((() => {
            const day = document.querySelector('.calendar-grid.month .calendar-day.today');
            const entries = [...day.querySelectorAll('.calendar-event')];
            const more = day.querySelector('.more-events')?.getBoundingClientRect();
            return {shown: entries.length, more: !!more && more.bottom <= day.getBoundingClientRect().bottom,
                cut: entries.filter((entry) => entry.scrollHeight > entry.clientHeight).map((entry) => entry.textContent)};
        })())");
        const auto at = fmt::format(" at {}x{}", width, height);
        // With no entry drawn, the check for cut entries would pass on an empty list, so at least
        // one is required.
        EXPECT_GE(cell.at("shown").get<int>(), 1) << at;
        EXPECT_THAT(cell.at("cut").get<std::vector<std::string>>(), IsEmpty()) << at;
        // The button is expected at the large size too, so eight entries must not all fit there; a
        // taller cell would call for more entries above.
        EXPECT_TRUE(cell.at("more").get<bool>()) << at;
        picture(*page, fmt::format("diary-month-busy-day-{}x{}", width, height));
    }
    close(*program);
}

TEST_F(FramedWindowListColumnsTest, TheHeadBarKeepsTheUsersNameOnOneLine) {
    const auto program = start();
    const auto page = attach(column_helpers);
    set_administrator(*page);
    // Renamed before the login, so the head bar has a long workplace beside the long user name
    // from the start.
    db().execute("UPDATE pracoviste SET nazev = 'Praktický lékař MUDr. Marie Nováková' WHERE id = 1");
    log_in(*page);
    // An assertion that ends the test, because the measurements below prove little if the
    // account's name is a shorter one.
    ASSERT_EQ(page->evaluate("document.querySelector('#session-user .who-name').textContent"),
              "Správce systému (výchozí účet)");
    for (const auto& [width, height] : {std::pair{1016, 604}, std::pair{1440, 880}}) {
        give_page_size(*page, width, height);
        page->evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
        // This check allows a name to be cut if the nearest title around it contains the whole
        // name, but not to wrap. It also requires the user's name in the bar's title even where
        // nothing is cut, and a page that does not scroll sideways. Names with no width, such as a
        // hidden form of the brand, are passed over.
        EXPECT_THAT(page->evaluate("headBarFaults()").get<std::vector<std::string>>(), IsEmpty())
            << " at " << width << " x " << height;
        // These names fit whole at both sizes.
        EXPECT_THAT(page->evaluate("cutNames()").get<std::vector<std::string>>(), IsEmpty())
            << " at " << width << " x " << height;
        picture(*page, fmt::format("head-bar-{}x{}", width, height));
    }
    close(*program);
}

// The patient list's bar keeps to one line while a practice's list is read anew, so that the rows under it stay where
// the person is about to click.
TEST_F(FramedWindowListColumnsTest, ThePatientListsBarKeepsItsLineWhileTheListIsReadAgain) {
    const auto program = start();
    const auto page = attach(column_helpers);
    // The narrow page gives the bar the least room, so a mark added to it would wrap here first.
    give_page_size(*page, 1016, 604);
    set_administrator(*page);
    log_in(*page);
    // Enough patients that reading them takes a noticeable time. The recursion adds one row a
    // step, so 25000 rows need a limit above the number of steps, and SET STATEMENT raises it for
    // this statement alone. LPAD gives names of equal length: 7 becomes "Pacientová00007".
    db().execute(
        "SET STATEMENT max_recursive_iterations = 30000 FOR INSERT INTO pacienti (prijmeni, jmeno, rodne_cislo, "
        "pojistovna_kod) "
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
        "SELECT CONCAT('Pacientová', LPAD(i, 5, '0')), 'Marie', '', '111' FROM n");
    // The rows were inserted past the program, so the screen is left and entered again to make it
    // read them.
    page->evaluate("press('#menu-calendar')");
    wait_for(*page, "!!document.getElementById('calendar')");
    page->evaluate("press('#menu-patients')");
    // The full count shows that the first reading is over, so the height taken next as `before` is
    // that of the settled bar.
    wait_for(*page, "document.getElementById('patient-count')?.textContent === '25000 z 25000'");
    // The bar's height whenever the mark of a list being read shows, measured as the mark comes.
    page->evaluate(R"((() => {
        const bar = document.querySelector('#patient-list .toolbar');
        window.barHeights = { before: bar.getBoundingClientRect().height, reading: [] };
        new MutationObserver(() => {
            const now = document.querySelector('#patient-list .toolbar');
            if (now && document.getElementById('patient-list-refreshing'))
                window.barHeights.reading.push(now.getBoundingClientRect().height);
        }).observe(document.body, { childList: true, subtree: true, characterData: true });
        return true;
    })())");
    // Leaving and coming back starts the second reading. The observer watches the body and looks
    // the bar up at each change, so it goes on working when the screen is replaced.
    page->evaluate("press('#menu-calendar')");
    wait_for(*page, "!!document.getElementById('calendar')");
    page->evaluate("press('#menu-patients')");
    // The mark is also absent before the reading begins, so at least one measured height is
    // required along with its absence. This also keeps the loop below from running over nothing.
    wait_for(*page, "window.barHeights.reading.length > 0 && !document.getElementById('patient-list-refreshing')");
    const auto heights = page->evaluate("window.barHeights");
    // Half a pixel is allowed for rounding: with 40 before, 40.5 passes and 41 fails. A second
    // line would add far more than that.
    for (const auto& height : heights["reading"])
        EXPECT_LE(height.get<double>(), heights["before"].get<double>() + 0.5)
            << "the bar while the list is read again";
    pictures(*page, "patient-list-read-again");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
