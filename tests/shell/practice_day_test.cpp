#include <fmt/core.h>
#include <gmock/gmock.h>

#include "core/code_pages.h"
#include "core/text.h"
#include "db/parameters.h"
#include "db/pool.h"
#include "features/connection/db_config.h"
#include "formats/insurer_checker.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"
#include "support/timing.h"
#include "support/web_peer.h"
#include "window_fixture.h"

// A practice's day in the real window: two workstations on the database that the first one installs, from the first
// start to the evening's backup restored, every step through the screens.
namespace talvoran::test {
namespace {

using testing::HasSubstr;

// Beside the page's typing helpers: focus, rows of lists, files and today's date as a person types it.
const std::string helpers = R"(
window.focusOn = (selector) => {
    const element = document.querySelector(selector);
    if (!element) throw 'no ' + selector;
    element.focus();
    return document.activeElement === element;
};
// Clicks the row of a list that shows the text.
window.choose = (selector, text) => {
    const row = [...document.querySelectorAll(selector + ' [role=option]')].find((r) => r.textContent.includes(text));
    if (!row) throw 'no row ' + text + ' in ' + selector;
    row.click();
    return true;
};
// A file chosen in the engine's file dialog.
window.attach = (selector, name, base64) => {
    const files = new DataTransfer();
    files.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    const input = document.querySelector(selector);
    input.files = files.files;
    input.dispatchEvent(new Event('change', {bubbles: true}));
    return true;
};
window.todayCz = () => { const d = new Date(), pad = (n) => String(n).padStart(2, '0'); return `${pad(d.getDate())}.${pad(d.getMonth() + 1)}.${d.getFullYear()}`; };
)";

/// Text in the insurer's code page, as its codebook files come.
std::string cp852(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        const char32_t c = take_char(text);
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : encode_char(c, CodePage::cp852).value());
    }
    return bytes;
}

/// A laboratory's file of one patient with one test.
std::string lab_file(const std::string& birth_number, const std::string& first, const std::string& last,
                     const std::string& test, const std::string& value) {
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE dasta SYSTEM \"ds_v03.dtd\">\n"
        "<dasta verze_ds=\"03.01\" dat_vb=\"2026-12-01T08:15:00\"><is><a><jmeno>Laboratoř Sever</jmeno></a>"
        "<ip rodcis=\"{}\"><jmeno>{}</jmeno><prijmeni>{}</prijmeni><v><vr><klic_nclp>01</klic_nclp>"
        "<nazev_lclp>{}</nazev_lclp><dat_du>2026-12-01T08:15:00</dat_du><vrn><hodnota>{}</hodnota>"
        "<jednotka>mmol/l</jednotka><skala><s4>3,9</s4><s5>5,6</s5></skala></vrn></vr></v></ip></is></dasta>",
        birth_number, first, last, test, value);
}

/// The drug agency and the vaccination register on loopback, each answering as it would.
std::string services_answer(const WebPeer::Request& request) {
    const auto json_answer = [](const std::string& body) {
        return fmt::format("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}",
                           body.size(), body);
    };
    if (request.head.starts_with("GET /api/v2/"))
        return json_answer(R"({"pacient":{"id":"4711000001","jmeno":"Marie","prijmeni":"Svobodová"}})");
    if (request.head.starts_with("POST /api/v2/")) return json_answer(R"({"cisloDavky":12345})");
    const auto action = [&](std::string_view name) {
        return request.head.find(fmt::format("\"{}\"", name)) != std::string::npos;
    };
    if (action("ZalozitPredpis"))
        return http_answer(200,
                           "<er:ZalozeniPredpisuOdpoved><er:Doklad><er:ID_Dokladu>AB12CD34EF56</er:ID_Dokladu>"
                           "</er:Doklad></er:ZalozeniPredpisuOdpoved>");
    if (action("NacistPredpis")) return http_answer(200, "<er:Odpoved><er:Stav>predepsany</er:Stav></er:Odpoved>");
    return http_answer(500, "<soap:Fault><faultstring>Neznámá akce</faultstring></soap:Fault>");
}

/// One computer of the practice: the program and its page.
struct Workstation {
    std::string name;
    std::unique_ptr<platform::Process> program;
    std::unique_ptr<DevTools> page;
};

class PracticeDayTest : public WindowTest {
protected:
    PracticeDayTest() {
        sandbox.set_variable("PROGRAMDATA", (sandbox.home() / "recepce").string());
        sandbox.stand_in("xdg-open");
        codebook_server.answer(404, "");
        services.answer(services_answer);
    }

    /// A computer of the practice with its own settings, in the home's folder of that name; the program finds no
    /// database until one is installed or named.
    Workstation start_workstation(const std::string& name) {
        sandbox.write(name + "/TalvoranAIS/window_state.json",
                      R"({"x":0,"y":0,"width":1024,"height":640,"maximized":false})");
        Workstation station{name};
        const std::string settings = (sandbox.home() / name).string();
        station.program = start({{"APPDATA", settings},
                                 {"PROGRAMDATA", settings},
                                 {"SSL_CERT_FILE", authorities.string()},
                                 {"TALVORAN_CODEBOOK_DIR", codebook_folder.string()},
                                 {"TALVORAN_REGISTER_URL", codebook_server.url("/")},
                                 {"TALVORAN_CODEBOOK_URL", codebook_server.url("/ciselniky")}},
                                sandbox.home());
        station.page = attach(helpers);
        return station;
    }

    /// Until the screen shows what the expression asks; a failure says what the page shows as errors.
    void wait_for(Workstation& station, const std::string& expression) {
        try {
            WindowTest::wait_for(*station.page, expression);
        } catch (const std::exception&) {
            ADD_FAILURE() << "on the workstation " << station.name;
            picture(station, "failed", false);
            throw;
        }
    }
    /// Runs a step's script on the workstation, whose window is brought to the front first, as the person at that
    /// computer works in it: the engine tells a page of focus only in the active window, and the other workstation's
    /// window may have taken it meanwhile.
    nlohmann::json run(Workstation& station, const std::string& script) {
        if (station.page->evaluate("document.hasFocus()") != true) {
            desktop->run("xdotool", {"windowactivate", "--sync", window_of(station)});
            station.page->wait_for("document.hasFocus()");
        }
        return station.page->evaluate(script);
    }
    std::string text_of(Workstation& station, const std::string& selector) {
        return run(station, "textOf(" + nlohmann::json(selector).dump() + ")").get<std::string>();
    }
    /// Answers the page's question box with yes once it asks what is expected; gives the question.
    std::string confirm(Workstation& station, const std::string& wording = "") {
        wait_for(station, "shows('#question-text', " + nlohmann::json(wording).dump() + ")");
        const std::string asked = text_of(station, "#question-text");
        run(station, "press('#question-yes')");
        wait_for(station, "textOf('#question-text') !== " + nlohmann::json(asked).dump());
        return asked;
    }

    /// What the window shows, for a person to look at.
    void picture(Workstation& station, const std::string& name, bool calm = true) {
        if (!platform::environment_variable("TALVORAN_SCREENSHOTS")) return;
        // The notices of the last steps fade first, so that the picture shows the screen.
        if (calm)
            wait_until("the notices fade", [&] { return run(station, "!document.querySelector('.notice')") == true; });
        WindowTest::picture(*station.page, fmt::format("day-{:02}-{}", ++pictures, name));
    }

    void log_in(Workstation& station, const std::string& username, const std::string& password) {
        wait_for(station, "!!document.getElementById('login')");
        run(station, fmt::format("type('[name=username]', '{}') && type('[name=password]', '{}')", username, password));
        wait_for(station, "!!document.querySelector('[name=workplaceId]')");
        run(station, "press('#login-submit')");
        wait_for(station, "!!document.getElementById('patient-list')");
    }
    void log_out(Workstation& station) {
        run(station, "press('#logout')");
        wait_for(station, "!!document.getElementById('login')");
    }
    void open_menu(Workstation& station, const std::string& key) {
        run(station, "true");
        open_administration(*station.page, key);
    }
    /// The patient found in the list by name, the card opened on one of its tabs.
    void open_patient(Workstation& station, const std::string& search, const std::string& tab) {
        run(station, "press('#menu-patients')");
        wait_for(station, "!!document.getElementById('search')");
        run(station, "type('#search', '" + search + "')");
        wait_for(station, "textOf('#patient-count').startsWith('1 z')");
        run(station, "press('[data-patient]') && press('#open-patient')");
        wait_for(station, "!!document.getElementById('tab-" + tab + "')");
        run(station, "press('#tab-" + tab + "')");
        wait_for(station, "document.getElementById('tab-" + tab + "').getAttribute('aria-selected') === 'true'");
    }

    static std::string window_of(const Workstation& station) {
        std::string window;
        wait_until("the window of " + station.name, [&] {
            const std::string found = desktop->run(
                "xdotool",
                {"search", "--onlyvisible", "--pid", std::to_string(station.program->id()), "--name", "^Talvoran"});
            window = found.substr(0, found.find('\n'));
            return !window.empty();
        });
        return window;
    }

    /// Closed as the user closes it: the window manager's keys on this program's own window.
    void close(Workstation& station) {
        // The window manager's key goes to the window that has the keyboard, which the page knows.
        run(station, "true");
        desktop->run("xdotool", {"key", "--clearmodifiers", "alt+F4"});
        const auto outcome = station.program->finish(window_end_wait);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    }

    /// The database that the desk installed, as the program saved its login.
    static Db practice() {
        const auto saved = connection::load_db_config({});
        return Pool::open({"127.0.0.1", saved.port, saved.username, saved.password, saved.database})->acquire();
    }

    /// The codebooks as the insurer and the agency publish them, in the folder that the update reads.
    void write_codebooks() const {
        sandbox.write("ciselniky/VYKONY.1", cp852("09513,001,,,Telefonická konzultace,,,,,,,,10,,,\r\n"
                                                  "01021,001,,,Komplexní vyšetření,,,,,,,,120,,,\r\n"
                                                  "02125,001,,,Očkování,,,,,,,,40,,,\r\n"));
        sandbox.write("ciselniky/JDG4.1", cp852("J06.9,,,,,Akutní infekce horních dýchacích cest\r\n"
                                                "I10,,,,,Esenciální hypertenze\r\n"
                                                "Z23.5,,,,,Potřeba očkování proti tetanu\r\n"));
        sandbox.write("ciselniky/LEKY.1", cp852("0012345,OBVAZ STERILNÍ,10X10CM\r\n"));
        sandbox.write("ciselniky/DLP20261201.csv",
                      "KOD_SUKL;H;NAZEV;SILA;FORMA;BALENI;CESTA;DOPLNEK\r\n"
                      "0099999;;PARALEN 500MG;500MG;TBL NOB;20X500MG;POR;TBL NOB 20X500MG\r\n");
        sandbox.write("ciselniky/Stav.xml",
                      R"(<ds verze_cis="DS4 2024" dat_od="01.01.2024"><veta kod="1" popis="svobodný"/></ds>)");
        sandbox.write("ciselniky/KrajOkres.xml", R"(<r uzis_verze="202601"><veta kod="CZ010" nazev="Praha"/></r>)");
        sandbox.write("ciselniky/Obec.xml", R"(<r verze="2026"><veta zujedn="500011" nazob="Želechovice"/></r>)");
    }

    int pictures = 0;
    const fs::path codebook_folder = sandbox.home() / "ciselniky";
    WebPeer codebook_server;
    const Authority servers{"Testovací autorita serverů"};
    const Authority doctors{"Testovací autorita lékařů"};
    const Issued server_certificate = servers.server();
    const Issued doctor_connection = doctors.client("MUDr. Jana Horáková");
    const Issued doctor_signature = doctors.client("MUDr. Jana Horáková, podpis", {}, KeyKind::rsa);
    WebPeer services{WebPeer::Tls{server_certificate.certificate_pem(), server_certificate.key_pem(),
                                  doctors.own().certificate_pem()}};
    const fs::path authorities = sandbox.write("autority.pem", servers.own().certificate_pem());
};

TEST_F(PracticeDayTest, FromTheFirstStartToTheEveningsBackupOnTwoWorkstations) {
    write_codebooks();
    const fs::path lab_folder = sandbox.home() / "laborator";
    sandbox.write("laborator/dvorak.xml", lab_file("700101/1237", "Petr", "Dvořák", "Glukóza", "7,4"));
    sandbox.write("laborator/novakova.xml", lab_file("855501/1234", "Jana", "Nováková", "CRP", "4,1"));
    const fs::path checker = formats::shared_checker_folder();
    platform::create_folders(checker);
    platform::write_file(checker / "sgkontrol-gui.jar", "jar");
    // The insurer's checker: a stand-in runtime that writes the protocol it is asked for and finds nothing wrong.
    sandbox.stand_in("java", R"(for argument; do
  case "$argument" in /vystupni-protokol:*|/vystupni-report-pdf:*) pdf="${argument#*:}";; esac
done
echo "kontrola hotova: bez chyb"
printf '%%PDF' > "$pdf"
exit 0)");

    // The first start: the administrator's password, then the codebooks from the practice's folder.
    Workstation desk = start_workstation("recepce");
    wait_for(desk, "!!document.getElementById('not-connected')");
    picture(desk, "not-connected");
    run(desk, "type('[name=rootPassword]', 'Koren-serveru-1') && type('[name=rootAgain]', 'Koren-serveru-1')");
    run(desk, "press('#install')");
    wait_for(desk, "!!document.getElementById('first-run')");
    picture(desk, "first-run");
    set_administrator(*desk.page);
    log_in(desk, "talvoran", "Tajne-heslo-1");

    open_menu(desk, "codebooks");
    wait_for(desk, "!!document.getElementById('sync-codebooks')");
    run(desk, "type('#codebook-source', 'local')");
    run(desk, "press('#sync-codebooks')");
    wait_for(desk, "!!document.getElementById('sync-summary')");
    EXPECT_THAT(text_of(desk, "#sync-summary"), testing::StartsWith("Aktualizováno "));
    picture(desk, "codebooks-loaded");
    EXPECT_EQ(practice().one<std::int64_t>("SELECT COUNT(*) FROM cis_vykony WHERE kod IN ('09513', '01021')"), 2);
    EXPECT_EQ(practice().one<std::int64_t>("SELECT COUNT(*) FROM cis_sukl_lp WHERE kod_sukl = '0099999'"), 1);

    // The workplace's codes and the insurer's contract, as the administrator types them.
    run(desk, "press('#menu-practice-cash')");
    wait_for(desk, "!!document.getElementById('cash-facilities')");
    run(desk, "press('#cash-facilities')");
    wait_for(desk, "!!document.querySelector('#facility-list [role=option]')");
    run(desk, "press('#facility-list [role=option]')");
    wait_for(desk, "!!document.getElementById('facility-form')");
    run(desk,
        "type('#facility-form [name=name]', 'Ordinace praktického lékaře') && "
        "type('#facility-form [name=icz]', '21345678') && type('#facility-form [name=icp]', '21345001') && "
        "type('#facility-form [name=pcz]', '7') && type('#facility-form [name=ico]', '11223344') && "
        "type('#facility-form [name=specialtyCode]', '001')");
    run(desk, "press('#save-facility')");
    wait_for(desk, "shows('.notices', 'Pracoviště Ordinace praktického lékaře uloženo')");
    EXPECT_EQ(practice().one<std::string>("SELECT CONCAT(icz, '|', icp) FROM pracoviste WHERE id = 1"),
              "21345678|21345001");

    run(desk, "press('#menu-insurers')");
    // The list read, so that what it shows tells whether the insurer is there.
    wait_for(desk,
             "ready('#new-insurer') && "
             "!!document.querySelector('#insurer-list [role=option], #insurer-list .list-state.empty')");
    if (run(desk, "shows('#insurer-list', '111')") == true) {
        run(desk, "choose('#insurer-list', '111')");
    } else {
        run(desk, "press('#new-insurer')");
        wait_for(desk, "!!document.getElementById('insurer-form')");
        run(desk, "type('#insurer-form [name=code]', '111')");
    }
    wait_for(desk, "!!document.getElementById('insurer-form')");
    run(desk,
        "type('#insurer-form [name=name]', 'VZP ČR') && type('#insurer-form [name=contractIcz]', '21345678') && "
        "type('#insurer-form [name=pointValue]', '1,00') && "
        "type('#insurer-form [name=addressName]', 'Všeobecná zdravotní pojišťovna ČR') && "
        "type('#insurer-form [name=addressStreet]', 'Orlická 4/2020') && "
        "type('#insurer-form [name=addressZip]', '13000') && type('#insurer-form [name=addressCity]', 'Praha 3')");
    run(desk, "press('#save-insurer')");
    // The default data already name the insurer so: the save is done when the page says so.
    wait_for(desk, "shows('.notices', 'Pojišťovna 111 uložena.') && shows('#insurer-list', 'VZP ČR')");

    // The doctor, with her codes and certificates for the drug agency, and the nurse, who may not delete patients.
    open_menu(desk, "users");
    wait_for(desk, "ready('#new-user') && !!document.querySelector('#users-list [role=option]')");
    run(desk, "press('#new-user')");
    wait_for(desk, "!!document.getElementById('save-account')");
    run(desk, fmt::format("type('#user-panel [name=username]', 'horakova') && "
                          "type('#user-panel [name=fullName]', 'MUDr. Jana Horáková') && "
                          "type('#user-panel [name=role]', 'Lékař') && "
                          "type('#user-panel [name=newPassword]', 'Lekarka-heslo-1') && "
                          "type('#user-panel [name=again]', 'Lekarka-heslo-1') && "
                          "type('#user-panel [name=erpMode]', 'Provoz') && "
                          "type('#user-panel [name=erpWorkplaceCode]', '12345678901') && "
                          "type('#user-panel [name=erpDoctorCode]', 'D123') && "
                          "type('#user-panel [name=erpAccountPassword]', 'heslo-účtu-7') && "
                          "type('#user-panel [name=erpCaPassword]', 'heslo-podpisu-8') && "
                          "type('#user-panel [name=erpSslPassword]', 'heslo-spojení-9') && "
                          "attach('#erp-ca-cert', 'podpis.pfx', '{}') && attach('#erp-ssl-cert', 'spojeni.pfx', '{}')",
                          doctor_signature.pkcs12_base64("heslo-podpisu-8", true),
                          doctor_connection.pkcs12_base64("heslo-spojení-9")));
    wait_for(desk, "shows('#erp-ca-cert-state', 'vybrán podpis.pfx') && shows('#erp-ssl-cert-state', 'vybrán')");
    picture(desk, "new-doctor");
    run(desk, "press('#save-account')");
    // Without rights narrowed, a new account that is no administrator's has every right: the form asks first.
    EXPECT_THAT(confirm(desk, "bude mít všechna práva"), HasSubstr("Nový účet horakova (role Lékař)"));
    wait_for(desk, "shows('#user-panel', 'Uživatel: horakova') && shows('#users-list', 'MUDr. Jana Horáková')");

    run(desk, "press('#new-user')");
    wait_for(desk, "!!document.getElementById('save-account') && shows('#user-panel', 'Nový uživatel')");
    run(desk,
        "type('#user-panel [name=username]', 'mala') && type('#user-panel [name=fullName]', 'Eva Malá') && "
        "type('#user-panel [name=role]', 'Sestra') && type('#user-panel [name=newPassword]', 'Sestra-heslo-1') && "
        "type('#user-panel [name=again]', 'Sestra-heslo-1')");
    run(desk, "press('#save-account')");
    confirm(desk, "bude mít všechna práva");
    wait_for(desk, "shows('#user-panel', 'Uživatel: mala')");
    run(desk, "choose('#users-list', 'Eva Malá')");
    wait_for(desk, "ready('#rights-user')");
    run(desk, "press('#rights-user')");
    wait_for(desk, "!!document.getElementById('rights-form')");
    run(desk, "press('[aria-label=\"Smazat pacienta z amb.: Bez přístupu\"]')");
    picture(desk, "nurse-rights");
    run(desk, "press('#save-rights')");
    wait_for(desk, "ready('#save-rights') && !shows('#user-panel', 'nemá práva zapsaná')");
    {
        const Db practice = PracticeDayTest::practice();
        EXPECT_EQ(
            practice.one<std::string>("SELECT CONCAT(kategorie_role, '|', erp_rezim, '|', erp_kod_pracoviste, '|', "
                                      "erp_nazev_ssl) FROM uzivatele WHERE username = 'horakova'"),
            "Lékař|Provoz|12345678901|spojeni.pfx");
        EXPECT_THAT(practice.one<std::string>("SELECT prava FROM uzivatele WHERE username = 'mala'"),
                    HasSubstr("-- Smazat pacienta z amb.:0"));
        EXPECT_EQ(practice.one<std::string>("SELECT kategorie_role FROM uzivatele WHERE username = 'mala'"), "Sestra");
    }
    // The services' addresses and the laboratory's folder are settings of the installation.
    {
        const Db practice = PracticeDayTest::practice();
        const std::string address = services.url("/").substr(0, services.url("/").size() - 1);
        for (const char* key : {"sukl_erecept_url_provoz", "isin_url_provoz", "isin_url_test"})
            set_parameter(practice, key, address, "TEXT", "");
        set_parameter(practice, "sukl_namespace", "urn:zkouska", "TEXT", "");
        set_parameter(practice, "cesta_import_lab_xml", lab_folder.string(), "VARCHAR", "");
    }
    log_out(desk);

    // The nurse registers three patients and sends them to the waiting room.
    log_in(desk, "mala", "Sestra-heslo-1");
    struct Patient {
        const char* last;
        const char* first;
        const char* birth_number;
        const char* allergies;
    };
    const Patient patients[] = {{"Nováková", "Jana", "8555011234", "penicilin"},
                                {"Dvořák", "Petr", "7001011237", ""},
                                {"Svobodová", "Marie", "6652121234", ""}};
    for (const auto& patient : patients) {
        run(desk, "press('#menu-patients')");
        wait_for(desk, "ready('#new-patient-button')");
        run(desk, "press('#new-patient-button')");
        wait_for(desk, "!!document.getElementById('new-patient')");
        run(desk, fmt::format("type('#new-patient [name=lastName]', '{}') && type('#new-patient [name=firstName]', "
                              "'{}') && type('#new-patient [name=birthNumber]', '{}') && "
                              "type('#new-patient [name=insuranceCode]', '111') && "
                              "type('#new-patient [name=allergies]', '{}')",
                              patient.last, patient.first, patient.birth_number, patient.allergies));
        run(desk, "press('#create-patient')");
        wait_for(desk, "!!document.getElementById('patient-identity')");
    }
    for (const auto& patient : patients) {
        run(desk, "press('#menu-patients')");
        wait_for(desk, "!!document.getElementById('search')");
        run(desk, fmt::format("type('#search', '{}')", patient.birth_number));
        wait_for(desk, "textOf('#patient-count').startsWith('1 z 3') && ready('#toggle-waiting')");
        run(desk, "press('#toggle-waiting')");
        wait_for(desk, "shows('#toggle-waiting', 'Odebrat z čekárny')");
    }
    run(desk, "type('#search', '') && press('#waiting-only')");
    wait_for(desk, "textOf('#patient-count') === '3 z 3'");
    picture(desk, "waiting-room");
    EXPECT_EQ(practice().one<std::int64_t>("SELECT COUNT(*) FROM pacienti"), 3);

    // The doctor's computer connects to the desk's server with the password chosen at the installation.
    Workstation surgery = start_workstation("ordinace");
    wait_for(surgery, "!!document.getElementById('not-connected')");
    {
        const auto saved = connection::load_db_config({});
        run(surgery, fmt::format("type('[name=databaseUrl]', 'mysql://talvoran:Koren-serveru-1@127.0.0.1:{}/{}')",
                                 saved.port, saved.database));
    }
    run(surgery, "press('#reconnect')");
    // The waiting room, and the first visit from the keyboard alone.
    log_in(surgery, "horakova", "Lekarka-heslo-1");
    run(surgery, "press('#waiting-only')");
    wait_for(surgery, "textOf('#patient-count') === '3 z 3'");
    DevTools& keys = *surgery.page;
    ASSERT_EQ(run(surgery, "focusOn('#search')"), true);
    keys.type_text("novakova");
    wait_for(surgery, "textOf('#patient-count') === '1 z 3'");
    keys.press_key("Enter");
    wait_for(surgery, "ready('#new-visit')");
    ASSERT_EQ(run(surgery, "focusOn('#new-visit')"), true);
    keys.press_key("Enter");
    // The panel gives its first field the focus, the date, which stays today's.
    wait_for(surgery, "document.activeElement?.name === 'date' && document.activeElement.value === todayCz()");
    ASSERT_EQ(run(surgery, "focusOn('#visit-form [name=dekurz]')"), true);
    keys.type_text("Kašel tři dny, teplota 37,8 °C.");
    keys.press_key("Tab");
    wait_for(surgery, "document.activeElement?.name === 'finding'");
    keys.type_text("Poslech čistý.");
    ASSERT_EQ(run(surgery, "focusOn('#diagnosis-search')"), true);
    keys.type_text("J06");
    wait_for(surgery, "!!document.querySelector('#diagnosis-search-hits [role=option]')");
    keys.press_key("Enter");
    wait_for(surgery, "document.querySelector('#visit-form [name=primaryDiagnosis]').value === 'J06.9'");
    ASSERT_EQ(run(surgery, "focusOn('#procedure-search')"), true);
    keys.type_text("0951");
    wait_for(surgery, "!!document.querySelector('#procedure-search-hits [role=option]')");
    keys.press_key("Enter");
    wait_for(surgery, "shows('#visit-procedures', '09513')");
    ASSERT_EQ(run(surgery, "focusOn('#material-search')"), true);
    keys.type_text("obvaz");
    wait_for(surgery, "!!document.querySelector('#material-search-hits [role=option]')");
    keys.press_key("Enter");
    wait_for(surgery, "shows('#visit-materials', '0012345')");
    picture(surgery, "visit-by-keyboard");
    keys.press_key("Enter", true);
    wait_for(surgery, "!!document.querySelector('#visit-list [data-visit]') && !document.getElementById('visit-form')");
    EXPECT_THAT(text_of(surgery, "#visit-list"), HasSubstr("Kašel tři dny"));

    // The prescription, also from the keyboard, sent to the agency.
    ASSERT_EQ(run(surgery, "focusOn('#tab-prescriptions')"), true);
    keys.press_key("Enter");
    wait_for(surgery, "ready('#new-prescription')");
    ASSERT_EQ(run(surgery, "focusOn('#new-prescription')"), true);
    keys.press_key("Enter");
    wait_for(surgery,
             "!!document.getElementById('prescription-form') && "
             "document.querySelector('.workspace')?.contains(document.activeElement)");
    ASSERT_EQ(run(surgery, "focusOn('#item-search')"), true);
    keys.type_text("paralen");
    wait_for(surgery, "!!document.querySelector('#item-search-hits [role=option]')");
    keys.press_key("ArrowDown");
    keys.press_key("Enter");
    wait_for(surgery, "!!document.getElementById('item-0-dosage')");
    ASSERT_EQ(run(surgery, "focusOn('#item-0-dosage')"), true);
    keys.type_text("1-1-1 při horečce");
    ASSERT_EQ(run(surgery, "focusOn('#item-0-quantity')"), true);
    keys.press_key("Backspace");
    keys.type_text("2");
    // The line starts from the main diagnosis of today's visit.
    EXPECT_EQ(run(surgery, "document.getElementById('item-0-diagnosis').value"), "J06.9");
    picture(surgery, "prescription-by-keyboard");
    keys.press_key("Enter", true);
    wait_for(surgery, "!!document.getElementById('rx-status') && !document.getElementById('prescription-form')");
    EXPECT_EQ(text_of(surgery, "#rx-status"), "neodesláno");
    wait_for(surgery, "ready('#send-prescription') && !document.querySelector('#prescription-detail button:disabled')");
    ASSERT_EQ(run(surgery, "focusOn('#send-prescription')"), true);
    keys.press_key("Enter");
    wait_for(surgery, "textOf('#rx-id-sukl') === 'AB12CD34EF56'");
    picture(surgery, "prescription-sent");

    // A sick leave for the same patient.
    run(surgery, "press('#tab-sick_leave')");
    wait_for(surgery, "ready('#new-sick-leave')");
    run(surgery, "press('#new-sick-leave')");
    wait_for(surgery, "!!document.getElementById('sick-leave-form')");
    run(surgery, "type('[name=issueDate]', todayCz()) && type('[name=diagnosisEntry]', 'J06.9')");
    run(surgery, "press('#generate-decision-number')");
    wait_for(surgery, "document.querySelector('[name=decisionNumber]').value.length === 18");
    const auto sick_leave_number =
        run(surgery, "document.querySelector('[name=decisionNumber]').value").get<std::string>();
    // No account of a new practice has an IČPE yet: the number is the stand-in's, and the save says so first.
    EXPECT_THAT(text_of(surgery, "#stand-in-icpe"), HasSubstr("pro ČSSZ neplatí"));
    run(surgery, "press('#save-sick-leave')");
    confirm(surgery, "Uložit neschopenku s tímto číslem?");
    wait_for(surgery, "shows('#sick-leave-state', '" + sick_leave_number + "')");
    picture(surgery, "sick-leave");

    // The second patient's visit, clicked and typed.
    open_patient(surgery, "dvorak", "visits");
    wait_for(surgery, "ready('#new-visit')");
    run(surgery, "press('#new-visit')");
    wait_for(surgery, "!!document.getElementById('visit-form')");
    run(surgery,
        "type('#visit-form [name=dekurz]', 'Kontrola tlaku.') && type('#visit-form [name=bloodPressure]', "
        "'150/95') && search('#diagnosis-search', 'I10')");
    wait_for(surgery, "!!document.querySelector('#diagnosis-search-hits [role=option]')");
    run(surgery, "press('#diagnosis-search-hits [role=option]')");
    wait_for(surgery, "document.querySelector('#visit-form [name=primaryDiagnosis]').value === 'I10'");
    run(surgery, "search('#procedure-search', '01021')");
    wait_for(surgery, "!!document.querySelector('#procedure-search-hits [role=option]')");
    run(surgery, "press('#procedure-search-hits [role=option]')");
    wait_for(surgery, "shows('#visit-procedures', '01021')");
    run(surgery, "press('#save-visit')");
    wait_for(surgery, "!!document.querySelector('#visit-list [data-visit]') && !document.getElementById('visit-form')");

    // The laboratory's files: each result lands on its own patient's card.
    run(surgery, "press('#tab-laboratory')");
    wait_for(surgery, "ready('#open-lab-import')");
    run(surgery, "press('#open-lab-import')");
    wait_for(surgery, "shows('#lab-folder-status', 'Čeká souborů: 2')");
    run(surgery, "press('#run-lab-import')");
    wait_for(surgery, "!!document.getElementById('lab-import-outcome')");
    wait_for(surgery, "shows('#lab-results', 'Glukóza')");
    EXPECT_FALSE(run(surgery, "shows('#lab-results', 'CRP')").get<bool>());
    picture(surgery, "laboratory");

    // The third patient is vaccinated and the dose reported to the register.
    open_patient(surgery, "svobodova", "visits");
    wait_for(surgery, "ready('#new-visit')");
    run(surgery, "press('#new-visit')");
    wait_for(surgery, "!!document.getElementById('visit-form')");
    run(surgery,
        "type('#visit-form [name=dekurz]', 'Přeočkování proti tetanu.') && search('#diagnosis-search', 'Z23')");
    wait_for(surgery, "!!document.querySelector('#diagnosis-search-hits [role=option]')");
    run(surgery, "press('#diagnosis-search-hits [role=option]')");
    wait_for(surgery, "document.querySelector('#visit-form [name=primaryDiagnosis]').value === 'Z23.5'");
    run(surgery, "search('#procedure-search', '02125')");
    wait_for(surgery, "!!document.querySelector('#procedure-search-hits [role=option]')");
    run(surgery, "press('#procedure-search-hits [role=option]')");
    wait_for(surgery, "shows('#visit-procedures', '02125')");
    run(surgery, "press('#save-visit')");
    wait_for(surgery, "!!document.querySelector('#visit-list [data-visit]') && !document.getElementById('visit-form')");

    // The batch list of the agency's register, made sure of by the program's own search first.
    run(surgery,
        "talvoran.invoke('search_external_codebook', {codebookKey: 'cis_sukl_sarze', query: 'x', limit: 1})"
        ".then(() => true)");
    practice().execute(
        "INSERT INTO cis_sukl_sarze (kod_sukl, sarze, nazev, expirace) VALUES ('0123456', 'AB12', 'Tetavax', "
        "'2030-12-31')");
    run(surgery, "press('#tab-vaccinations')");
    wait_for(surgery, "ready('#register-services')");
    run(surgery, "press('#register-services')");
    wait_for(surgery, "!!document.getElementById('register-action')");
    run(surgery, "type('#register-action', 'VyhledatDleJmenoPrijmeniRc')");
    run(surgery, "press('#run-register-service')");
    wait_for(surgery, "shows('#patient-rid', '4711000001')");
    run(surgery, "press('#new-vaccination')");
    wait_for(surgery, "!!document.getElementById('vaccination-form')");
    run(surgery, "type('#vaccination-form [name=date]', todayCz()) && search('#batch-search', 'AB12')");
    wait_for(surgery, "!!document.querySelector('#batch-search-hits [role=option]')");
    run(surgery, "press('#batch-search-hits [role=option]')");
    wait_for(surgery, "document.querySelector('#vaccination-form [name=batch]').value === 'AB12'");
    run(surgery,
        "type('#vaccination-form [name=route]', 'IM') && type('#vaccination-form [name=siteAndDisease]', 'LUA')");
    wait_for(surgery, "ready('#send-vaccination')");
    run(surgery, "press('#send-vaccination')");
    wait_for(surgery, "shows('#vaccination-register-state', 'ID dávky 12345')");
    picture(surgery, "vaccination-reported");

    // At the desk: two receipts.
    for (const auto& [search, purpose, amount] : {std::tuple{"novakova", "Potvrzení pro zaměstnavatele", "150,50"},
                                                  std::tuple{"svobodova", "Výpis ze zdravotní dokumentace", "200"}}) {
        open_patient(desk, search, "cash");
        wait_for(desk, "ready('#new-receipt')");
        run(desk, "press('#new-receipt')");
        wait_for(desk, "!!document.getElementById('receipt-form')");
        run(desk, fmt::format("type('[name=purpose-0]', '{}') && type('[name=amount-0]', '{}')", purpose, amount));
        run(desk, "press('#save-receipt')");
        wait_for(desk, "!!document.querySelector('.print-screen')");
        run(desk, "press('.print-actions .quiet')");
        wait_for(desk,
                 "!document.querySelector('.print-screen') && shows('#receipt-list', '" + std::string(amount) + "')");
    }
    picture(desk, "receipt");

    // The month's end: the batches built, one document corrected, the batch exported and checked, the invoice.
    const std::string year = run(desk, "String(new Date().getFullYear())").get<std::string>();
    const std::string month = run(desk, "String(new Date().getMonth() + 1)").get<std::string>();
    run(desk, "press('#menu-billing')");
    wait_for(desk, "ready('#open-month-end')");
    run(desk, "press('#open-month-end')");
    wait_for(desk, "document.querySelectorAll('#bulk-insurers input').length >= 1");
    run(desk,
        fmt::format("type('#month-end [name=year]', '{}') && type('#month-end [name=month]', '{}')", year, month));
    run(desk,
        "tick('#bulk-insurers', ['111']) && tick('#bulk-types', ['98']) && tick('#bulk-kinds', ['1']) && "
        "tick('#bulk-workplaces', [...document.querySelectorAll('#bulk-workplaces input')].map((box) => box.value))");
    run(desk, "press('#run-bulk')");
    confirm(desk, "Založit dávky za " + month + "/" + year);
    wait_for(desk, "document.querySelectorAll('#bulk-result [data-batch]').length === 1");
    picture(desk, "batches-built");
    run(desk, "press('#bulk-result [data-batch]')");
    wait_for(desk, "document.querySelectorAll('#batch-documents [role=option]').length === 4");
    run(desk, "choose('#batch-documents', 'Dvořák')");
    wait_for(desk, "ready('#edit-document')");
    run(desk, "press('#edit-document')");
    wait_for(desk, "!!document.getElementById('document-form')");
    run(desk, "type('[name=\"header.variableSymbol\"]', '4321') && press('#save-document')");
    wait_for(desk, "!document.getElementById('document-form')");
    run(desk, "press('#export-batch')");
    confirm(desk, "do složky ");
    wait_for(desk, "!!document.getElementById('reveal-export')");
    run(desk, "press('#check-batch')");
    wait_for(desk, "!!document.getElementById('check-result')");
    EXPECT_EQ(text_of(desk, "#check-return-code"), "0");
    picture(desk, "batch-checked");

    run(desk, "press('#menu-invoices')");
    wait_for(desk, "ready('#new-invoice')");
    run(desk, "press('#new-invoice')");
    wait_for(desk, "!!document.getElementById('invoice-form')");
    run(desk, "type('#invoice-form [name=insuranceCode]', '111')");
    wait_for(desk, "!!document.querySelector('#invoice-batches input')");
    run(desk, "press('#invoice-batches input')");
    run(desk, "type('#invoice-form [name=recipientIco]', '41197518')");
    run(desk, "press('#save-invoice')");
    wait_for(desk, "!!document.getElementById('invoice-detail') && shows('#invoice-list', 'VZP ČR')");
    picture(desk, "invoice");
    log_out(desk);

    // The evening's backup at the desk; a patient registered after it, which the restore takes back.
    log_in(desk, "talvoran", "Tajne-heslo-1");
    open_menu(desk, "backup");
    wait_for(desk, "ready('#make-backup')");
    const fs::path archive = sandbox.home() / "zalohy" / "vecer.zip";
    run(desk, "type('#backup-form [name=targetZipPath]', " + nlohmann::json(archive.string()).dump() + ")");
    run(desk, "press('#make-backup')");
    wait_for(desk, "!!document.getElementById('backup-summary')");
    picture(desk, "backup");
    ASSERT_TRUE(platform::is_file(archive));
    run(desk, "press('#menu-patients')");
    wait_for(desk, "ready('#new-patient-button')");
    run(desk, "press('#new-patient-button')");
    wait_for(desk, "!!document.getElementById('new-patient')");
    run(desk,
        "type('#new-patient [name=lastName]', 'Pozdní') && type('#new-patient [name=firstName]', 'Karel') && "
        "type('#new-patient [name=birthNumber]', '5001010003')");
    run(desk, "press('#create-patient')");
    wait_for(desk, "!!document.getElementById('patient-identity')");
    EXPECT_EQ(practice().one<std::int64_t>("SELECT COUNT(*) FROM pacienti"), 4);

    // The restore, at the doctor's workstation: the administrator logs in there.
    log_out(surgery);
    log_in(surgery, "talvoran", "Tajne-heslo-1");
    open_menu(surgery, "backup");
    wait_for(surgery, "ready('#inspect-backup')");
    run(surgery, "type('#restore-form [name=zipPath]', " + nlohmann::json(archive.string()).dump() + ")");
    run(surgery, "press('#inspect-backup')");
    wait_for(surgery, "!!document.getElementById('backup-inspection') && ready('#restore-backup')");
    picture(surgery, "restore-inspection");
    run(surgery, "press('#restore-backup')");
    confirm(surgery, "nebyla vytvořena záloha");
    EXPECT_THAT(confirm(surgery, "Obnova přepíše"), HasSubstr("3 pacienti"));
    // The restored data may hold other accounts and rights: the session ended with the restore.
    wait_for(surgery, "!!document.getElementById('backup-finished') && !!document.getElementById('login')");
    EXPECT_EQ(run(surgery, "!!document.getElementById('menu-patients')"), false);
    picture(surgery, "restored");
    log_in(surgery, "horakova", "Lekarka-heslo-1");
    wait_for(surgery, "textOf('#patient-count') === '3 z 3'");
    open_patient(surgery, "dvorak", "laboratory");
    wait_for(surgery, "shows('#lab-results', 'Glukóza')");
    open_patient(surgery, "novakova", "visits");
    wait_for(surgery, "shows('#visit-list', 'Kašel tři dny') && shows('#visit-list', 'J06.9')");
    picture(surgery, "after-restore");
    // The desk works on the restored data too, once its person has logged in again.
    log_out(desk);
    log_in(desk, "mala", "Sestra-heslo-1");
    wait_for(desk, "textOf('#patient-count') === '3 z 3'");

    // Every record once, whole.
    const Db practice = PracticeDayTest::practice();
    EXPECT_EQ(practice.one<std::string>("SELECT GROUP_CONCAT(CONCAT(prijmeni, ' ', jmeno, ' ', rc_bez_lomitka, ' ', "
                                        "pojistovna_kod) ORDER BY prijmeni SEPARATOR ', ') FROM pacienti"),
              "Dvořák Petr 7001011237 111, Nováková Jana 8555011234 111, Svobodová Marie 6652121234 111");
    EXPECT_EQ(practice.one<std::string>("SELECT alergie FROM pacienti WHERE prijmeni = 'Nováková'"), "penicilin");
    EXPECT_EQ(practice.one<std::string>(
                  "SELECT GROUP_CONCAT(CONCAT(p.prijmeni, ':', n.hlavni_diagnoza) ORDER BY p.prijmeni) FROM navstevy n "
                  "JOIN pacienti p ON p.id = n.pacient_id"),
              "Dvořák:I10,Nováková:J06.9,Svobodová:Z23.5");
    EXPECT_EQ(practice.one<std::string>("SELECT zaznam_dekurz FROM navstevy n JOIN pacienti p ON p.id = n.pacient_id "
                                        "WHERE p.prijmeni = 'Nováková'"),
              "Kašel tři dny, teplota 37,8 °C.");
    EXPECT_EQ(practice.one<std::string>("SELECT nalez FROM navstevy n JOIN pacienti p ON p.id = n.pacient_id "
                                        "WHERE p.prijmeni = 'Nováková'"),
              "Poslech čistý.");
    EXPECT_EQ(practice.one<std::string>(
                  "SELECT GROUP_CONCAT(CONCAT(p.prijmeni, ':', v.kod_vykonu, 'x', v.pocet, ':', v.stav_vyuctovani) "
                  "ORDER BY p.prijmeni) FROM ambulantni_vykony v JOIN pacienti p ON p.id = v.pacient_id"),
              "Dvořák:01021x1:U,Nováková:09513x1:U,Svobodová:02125x1:U");
    EXPECT_EQ(
        practice.one<std::string>("SELECT GROUP_CONCAT(CONCAT(p.prijmeni, ':', z.kod_polozky, ':', z.diagnoza_mkn10)) "
                                  "FROM ambulantni_zulp_zum z JOIN pacienti p ON p.id = z.pacient_id"),
        "Nováková:0012345:J06.9");
    EXPECT_EQ(practice.one<std::string>(
                  "SELECT CONCAT(p.prijmeni, ':', r.id_sukl, ':', i.kod_sukl, ':', i.davkovani_ds, ':', "
                  "i.mnozstvi, ':', i.diagnoza_mkn10) FROM recepty r JOIN pacienti p ON p.id = "
                  "r.pacient_id JOIN recept_polozky i ON i.recept_id = r.id"),
              "Nováková:AB12CD34EF56:0099999:1-1-1 při horečce:2.000:J06.9");
    EXPECT_EQ(practice.one<std::string>("SELECT CONCAT(p.prijmeni, ':', s.cislo_pn, ':', s.diagnoza_vstupni) FROM "
                                        "neschopenky s JOIN pacienti p ON p.id = s.pacient_id"),
              "Nováková:" + sick_leave_number + ":J069");
    EXPECT_EQ(practice.one<std::string>(
                  "SELECT CONCAT(p.prijmeni, ':', o.sarze, ':', o.odeslano_sukl_isin, ':', "
                  "o.sukl_isin_id_dokladu) FROM ockovani_isin o JOIN pacienti p ON p.id = o.pacient_id"),
              "Svobodová:AB12:1:12345");
    EXPECT_EQ(
        practice.one<std::string>("SELECT GROUP_CONCAT(CONCAT(p.prijmeni, ':', l.vysledek_text) ORDER BY p.prijmeni "
                                  "SEPARATOR ' | ') FROM laborator_vysledky l JOIN pacienti p ON p.id = l.pacient_id"),
        "Dvořák:Glukóza: 7,4 mmol/l (3,9 – 5,6) [---]* | Nováková:CRP: 4,1 mmol/l (3,9 – 5,6) [-*-]");
    EXPECT_EQ(practice.one<std::int64_t>("SELECT COUNT(*) FROM laborator_vysledky"), 2);
    EXPECT_EQ(
        practice.one<std::string>("SELECT GROUP_CONCAT(CONCAT(p.prijmeni, ':', d.castka_celkem) ORDER BY p.prijmeni) "
                                  "FROM pokladni_doklady d JOIN pacienti p ON p.id = d.pacient_id"),
        "Nováková:150.50,Svobodová:200.00");
    EXPECT_EQ(practice.one<std::string>("SELECT CONCAT(typ_davky, ':', pocet_dokladu, ':', celkem_bodu, ':', "
                                        "faktura_id IS NOT NULL) FROM davky"),
              "98:4:170:1");
    EXPECT_EQ(
        practice.one<std::string>("SELECT GROUP_CONCAT(variabilni_symbol) FROM davka_doklady WHERE variabilni_symbol "
                                  "<> ''"),
        "4321");
    EXPECT_EQ(practice.one<std::string>("SELECT CONCAT(cislo_faktury, ':', pojistovna_kod, ':', ico_odberatele, ':', "
                                        "castka_celkem) FROM faktury"),
              "1:111:41197518:170.00");
    close(surgery);
    close(desk);
}

}  // namespace
}  // namespace talvoran::test
