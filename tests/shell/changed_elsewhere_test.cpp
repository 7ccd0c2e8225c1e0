#include <fmt/core.h>
#include <gmock/gmock.h>

#include <vector>

#include "support/database_server.h"
#include "window_fixture.h"

// A save of a field that another workstation changed meanwhile, refused in the real window: the refusal stands in view
// beside the form's button, the field is marked with what the other one stored, and what was typed stays.
namespace talvoran::test {
namespace {

using testing::HasSubstr;

constexpr char helpers[] = R"(
window.noteOf = (field) => document.getElementById(document.querySelector(field).id + '-note')?.textContent ?? '';
)";

struct Refusal {
    const char* name;
    std::vector<const char*> open;
    const char* form;
    /// What another workstation stores in the field meanwhile.
    const char* elsewhere;
    const char* field;
    const char* typed;
    const char* save;
    /// The field's label and what it holds now, as the refusal names them.
    const char* label;
    const char* now;
};

const std::vector<Refusal> refusals = {
    {"insurer",
     {"press('#menu-insurers')", "openRowWith('#insurer-list', '111')"},
     "#insurer-form",
     "UPDATE pojistovny SET nazev = 'VZP ČR, pobočka Brno' WHERE kod = '111'",
     "name",
     "VZP ČR, pobočka Praha",
     "#insurer-form [type=submit]",
     "Název",
     "VZP ČR, pobočka Brno"},
    {"workplace",
     {"press('#menu-practice-cash')", "press('#cash-facilities')", "openRowWith('#facility-list', '')"},
     "#facility-form",
     "UPDATE pracoviste SET variabilni_symbol = '1111' WHERE id = 1",
     "variableSymbol",
     "2026",
     "#save-facility",
     "Variabilní symbol",
     "1111"},
    {"fee",
     {"press('#menu-practice-cash')", "press('#cash-fees')", "openRowWith('#fee-list', 'Výpis ze zdravotní')"},
     "#fee-form",
     "UPDATE pokladni_cenik SET castka = 350 WHERE nazev LIKE 'Výpis ze zdravotní%'",
     "amount",
     "400",
     "#save-fee",
     "Částka (Kč)",
     "350"},
    {"bundle",
     {"press('#menu-administration')", "press('#menu-bundles')",
      "openRowWith('#procedure-bundles', 'Prohlídka řidiče')"},
     "#bundle-form",
     "UPDATE soubory_vykonu SET nazev = 'Prohlídka řidiče z povolání' WHERE nazev = 'Prohlídka řidiče'",
     "name",
     "Prohlídka řidiče a zbrojíře",
     "#save-bundle",
     "Název souboru",
     "Prohlídka řidiče z povolání"},
    {"bundle-item",
     {"press('#menu-administration')", "press('#menu-bundles')",
      "openRowWith('#procedure-bundles', 'Prohlídka řidiče')", "openRowWith('#bundle-items', '01021')"},
     "#bundle-item-form",
     "UPDATE soubory_vykonu_polozky SET mnozstvi = 3 WHERE kod = '01021'",
     "quantity",
     "2",
     "#save-bundle-item",
     "Množství",
     "3"},
    // A time, which the database writes with its seconds, named as the field shows it.
    {"diary",
     {"press('#menu-calendar')", "press('#calendar [data-event] .event-open')"},
     "#calendar-form",
     "UPDATE kalendar_udalosti SET cas_od = '11:00:00' WHERE predmet = 'Kontrola tlaku'",
     "timeStart",
     "11:30",
     "#save-calendar-event",
     "Od (čas)",
     "11:00"},
    // A nurse's own settings, which the users' list does not reach.
    {"personal",
     {"press('#menu-administration')", "press('#menu-personal')"},
     "#account-form",
     "UPDATE uzivatele SET email = 'sestra@ordinace.cz' WHERE username = 'sestra'",
     "email",
     "eva.mala@ordinace.cz",
     "#save-account",
     "E-mail",
     "sestra@ordinace.cz"},
};

class ChangedElsewhereTest : public WindowTest {
protected:
    ChangedElsewhereTest() { database = DatabaseServer::shared().create_empty_database(); }

    void each_refusal_in_view();
    void value_refused_at_its_field();
};

class SmallScreenChangedElsewhereTest : public ChangedElsewhereTest {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(1024, 640); }
};

class LargeScreenChangedElsewhereTest : public ChangedElsewhereTest {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(1440, 880); }
};

TEST_F(SmallScreenChangedElsewhereTest, EachCataloguesRefusalStandsInViewBesideItsButton) {
    each_refusal_in_view();
}

TEST_F(LargeScreenChangedElsewhereTest, EachCataloguesRefusalStandsInViewBesideItsButton) {
    each_refusal_in_view();
}

// A value that the database refuses, a name that another text has, is marked at its field by its key, the field in
// view with the focus, and the refusal in Czech beside the button; what was typed stays.
TEST_F(SmallScreenChangedElsewhereTest, AValueRefusedIsMarkedAtItsField) {
    value_refused_at_its_field();
}

TEST_F(LargeScreenChangedElsewhereTest, AValueRefusedIsMarkedAtItsField) {
    value_refused_at_its_field();
}

void ChangedElsewhereTest::value_refused_at_its_field() {
    const auto program = start();
    const auto page = attach(std::string(in_view_helper) + helpers);
    set_administrator(*page);
    log_in(*page);
    page->evaluate(R"(Promise.all(['Kontrola', 'Recept'].map((name, at) => talvoran.invoke('save_prepared_text',
        {item: {id: 0, name, content: 'Text ' + name, scope: '', sortOrder: at + 1}}))).then(() => true))");
    page->wait_for("press('#menu-administration')");
    page->wait_for("press('#menu-catalogues')");
    page->wait_for("press('#catalogue-texts')");
    page->wait_for("openRowWith('#prepared-texts-list', 'Recept')");
    const std::string field = "#prepared-texts-form [name=name]";
    wait_for(*page, fmt::format("type('{}', 'Kontrola') && ready('#save-prepared-texts')", field));
    page->evaluate("press('#save-prepared-texts')");
    wait_for(*page, "!!document.querySelector('#prepared-texts-form .error')");
    EXPECT_THAT(text_of(*page, "#prepared-texts-form .error"),
                testing::StartsWith("Chyba při aktualizaci předpřipraveného textu: Jiný záznam už má hodnotu "
                                    "„Kontrola“ v poli „Název (zkratka)“; nic se neuložilo."));
    EXPECT_EQ(page->evaluate(fmt::format("noteOf('{}')", field)),
              "Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.");
    EXPECT_EQ(page->evaluate(fmt::format("document.querySelector('{}').value", field)), "Kontrola");
    wait_for(*page,
             fmt::format("inView('{}') && document.activeElement === document.querySelector('{}')", field, field));
    pictures(*page, "value-refused-prepared-text");
    // The form holds what was typed: a fresh page closes without asking.
    page->evaluate("location.reload(); true");
    wait_for(*page, "document.readyState === 'complete' && !!document.getElementById('login')");
    close(*program);
}

void ChangedElsewhereTest::each_refusal_in_view() {
    const auto program = start();
    const auto page = attach(std::string(in_view_helper) + helpers);
    set_administrator(*page);
    log_in(*page);
    page->evaluate(R"(Promise.all([
        talvoran.invoke('save_insurance_company', {item: {code: '111', name: 'VZP ČR', contractIcz: '12345678',
            pointValue: '1.0000', transportCode: '10', addressName: 'Všeobecná zdravotní pojišťovna ČR',
            addressStreet: 'Orlická 4/2020', addressZip: '13000', addressCity: 'Praha 3', web: ''}}),
        talvoran.invoke('save_procedure_bundle', {input: {name: 'Prohlídka řidiče', defaultDiagnosis: 'Z02.4',
            sortOrder: null}}).then((bundle) => talvoran.invoke('save_procedure_bundle_item', {input: {
            bundleId: bundle.id, itemType: 'V', groupCode: '', code: '01021', name: 'Komplexní vyšetření',
            quantity: '1', unitPriceKc: '', diagnosis: '', sortOrder: null}})),
        talvoran.invoke('save_calendar_event', {input: {dateStart: new Date().toISOString().slice(0, 10),
            timeStart: '10:00', summary: 'Kontrola tlaku', completed: false}}),
        talvoran.invoke('save_app_user_access', {input: {actorUsername: 'talvoran', userId: 0, username: 'sestra',
            newPassword: 'Sestra-heslo-1', fullName: 'Eva Malá', role: 'Sestra', defaultWorkplaceId: 1,
            allowedWorkplaceIds: [1], prava: ''}}),
    ]).then(() => true))");

    for (const Refusal& each : refusals) {
        SCOPED_TRACE(each.name);
        // Each screen from a fresh page, so that no form left refused asks at the next step.
        page->evaluate("location.reload(); true");
        wait_for(*page, "document.readyState === 'complete' && typeof talvoran === 'object'");
        add_helpers(*page, std::string(in_view_helper) + helpers);
        if (std::string_view(each.name) == "personal")
            log_in(*page, "sestra", "Sestra-heslo-1");
        else
            log_in(*page);
        for (const char* step : each.open) page->wait_for(step);
        const std::string field = fmt::format("{} [name={}]", each.form, each.field);
        wait_for(*page, fmt::format("!!document.querySelector('{}')", field));
        db().execute(each.elsewhere);
        wait_for(*page,
                 fmt::format("type('{}', {}) && ready('{}')", field, nlohmann::json(each.typed).dump(), each.save));
        page->evaluate(fmt::format("press('{}')", each.save));
        const std::string error = fmt::format("{} .error", each.form);
        wait_for(*page, fmt::format("!!document.querySelector('{}')", error));

        EXPECT_THAT(text_of(*page, error),
                    HasSubstr(fmt::format("Pole „{}“ mezitím změnila jiná stanice: nyní obsahuje „{}“. Nic nebylo "
                                          "uloženo a co jste zapsali, zůstalo ve formuláři",
                                          each.label, each.now)));
        EXPECT_EQ(page->evaluate(fmt::format("document.querySelector('{}').value", field)), each.typed);
        EXPECT_EQ(page->evaluate(fmt::format("noteOf('{}')", field)),
                  fmt::format("Jiná stanice sem mezitím uložila „{}“.", each.now));
        // The person sees the refusal and the button at once, and the marked field when scrolled to it; none
        // covers another.
        wait_for(*page, fmt::format("inView('{}') && inView('{}')", error, each.save));
        // The focus is at the marked field where it is in view beside the refusal, else at the button.
        EXPECT_EQ(
            page->evaluate(fmt::format("document.activeElement === document.querySelector(inView('{0}') ? '{0}' : "
                                       "'{1}')",
                                       field, each.save)),
            true);
        pictures(*page, fmt::format("changed-elsewhere-{}", each.name));
        page->evaluate(fmt::format("document.querySelector('{}').scrollIntoView({{block: 'nearest'}}); true", field));
        wait_for(*page,
                 fmt::format("inView('{}') && inView('#' + document.querySelector('{}').id + '-note')", field, field));
    }
    // The last form holds what was typed: a fresh page closes without asking.
    page->evaluate("location.reload(); true");
    wait_for(*page, "document.readyState === 'complete' && !!document.getElementById('login')");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
