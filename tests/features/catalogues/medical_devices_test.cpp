#include <gmock/gmock.h>

#include <thread>

#include "core/text.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class MedicalDevicesTest : public CommandTest {
protected:
    // Fills in all seven fields, because the command refuses an item that lacks one, and then lays
    // the given ones over them. With the default id 0 a new row is saved; pass an id to change an
    // existing row.
    json save(const json& item) {
        json full{{"id", 0},          {"name", "EKG"},    {"programPath", "/opt/ekg"},
                  {"workingDir", ""}, {"parameters", ""}, {"encoding", ""},
                  {"notes", ""}};
        full.update(item);
        return call("save_medical_device", {{"item", full}});
    }
    // Joins name, path, working folder, parameters, encoding and notes in that order. Empty values
    // leave bars side by side, as in "EKG|/opt/ekg|/opt||UTF-8|".
    std::vector<std::string> listed() {
        std::vector<std::string> devices;
        for (const json& device : call("get_medical_devices")) {
            devices.push_back(fmt::format(
                "{}|{}|{}|{}|{}|{}", device["name"].get<std::string>(), device["programPath"].get<std::string>(),
                device["workingDir"].get<std::string>(), device["parameters"].get<std::string>(),
                device["encoding"].get<std::string>(), device["notes"].get<std::string>()));
        }
        return devices;
    }
    // The diagnosis is sent with blanks around it, while the launch tests expect the bare "I10" as
    // an argument.
    static json patient(std::int64_t device, const std::string& first_name = "Jan") {
        return {{"input",
                 {{"deviceId", device},
                  {"firstName", first_name},
                  {"lastName", "Dvořák"},
                  {"birthNumber", "7801211234"},
                  {"insuranceCode", "111"},
                  {"diagnosis", " I10 "}}}};
    }
    /// As the page does after the person agreed to what it showed.
    json confirm(std::int64_t device) {
        // Program and parameters go back exactly as shown, with placeholders unfilled, because
        // confirming compares both with the catalogue and fails if either differs.
        const json shown = call("get_medical_device_command", {{"deviceId", device}});
        return call("confirm_medical_device_command",
                    {{"deviceId", device}, {"program", shown["program"]}, {"parameters", shown["parameters"]}});
    }
    json launch(std::int64_t device, const std::string& first_name = "Jan") {
        confirm(device);
        return call("launch_medical_device", patient(device, first_name));
    }
    // Doesn't confirm. For a device with a path but no confirmation the error is the refusal, so a
    // test that wants a later error has to confirm first.
    std::string launch_error(std::int64_t device) { return error_of("launch_medical_device", patient(device)); }
    std::int64_t device_id(const std::string& name) const {
        return db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM pristroje WHERE nazev = ?", name);
    }
};

TEST_F(MedicalDevicesTest, SeedsAnEmptyTableFromTheOlderExport) {
    // Cells are taken by position, whatever the header names: the seventh cell is ignored, and the
    // rows without a path are skipped. " cp1250 " becomes CP1250, but "windows-1250" isn't
    // recognised and falls back to UTF-8. The listing is sorted by name, so EKG comes before
    // Spirometr although it stands later in the file.
    sandbox.write("export/Pristroje.xml", R"(<FMPXMLRESULT><METADATA><FIELD NAME="Název"/></METADATA><RESULTSET>
<ROW><COL><DATA>Spirometr</DATA></COL><COL><DATA>/opt/spiro</DATA></COL><COL/><COL><DATA>&lt;RC&gt;</DATA></COL>
  <COL><DATA> cp1250 </DATA></COL><COL><DATA> A &amp; B </DATA></COL><COL><DATA>navíc</DATA></COL></ROW>
<ROW><COL><DATA>Bez cesty</DATA></COL><COL></COL></ROW>
<ROW><COL><DATA>Jediný sloupec</DATA></COL></ROW>
<ROW><COL><DATA>EKG</DATA></COL><COL><DATA>/opt/ekg</DATA></COL><COL><DATA>/opt</DATA></COL><COL></COL>
  <COL><DATA>windows-1250</DATA></COL></ROW>
</RESULTSET></FMPXMLRESULT>)");
    EXPECT_THAT(listed(), ElementsAre("EKG|/opt/ekg|/opt||UTF-8|", "Spirometr|/opt/spiro||<RC>|CP1250|A & B"));

    // Two seeded rows and these three make five, and listing drops one. The row '10' stays
    // although its path is empty.
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES (' 3 ', ' '), ('10', ''), ('3', '/opt/tri')");
    EXPECT_EQ(listed().size(), 4u);  // the placeholder " 3 " without a path is gone
    // Unlike the day-care prices, an emptied device table is filled from the export again on the
    // same connection, which gives two rows once more.
    db.execute("DELETE FROM pristroje");
    EXPECT_EQ(listed().size(), 2u);

    db.execute("DELETE FROM pristroje");
    sandbox.write("export/Pristroje.xml",
                  "<ROW><COL><DATA>P\xF8\xEDstroj</DATA></COL><COL><DATA>/x</DATA></COL></ROW>");
    EXPECT_EQ(call("get_medical_devices"), json::array());  // not UTF-8: nothing, and no error
}

TEST_F(MedicalDevicesTest, FirstListingsAtOnceSeedOnce) {
    // Bare ROW elements are enough for seeding; the procedure import would refuse this text for
    // its missing METADATA.
    sandbox.write("export/Pristroje.xml", "<ROW><COL><DATA>EKG</DATA></COL><COL><DATA>/opt/ekg</DATA></COL></ROW>");
    std::vector<std::unique_ptr<Workstation>> computers;
    // All workstations are created before the first thread starts, so the listings themselves
    // compete for the empty table.
    for (int i = 0; i < 4; ++i) computers.push_back(another_workstation());
    std::vector<std::thread> listings;
    // The lambda refers to the element inside `computers`, so that vector must not grow or go away
    // until the threads are joined.
    for (auto& computer : computers) listings.emplace_back([&] { computer->call("get_medical_devices"); });
    // Joining has to come before the count, and a std::thread destroyed while still joinable would
    // end the whole test program.
    for (auto& listing : listings) listing.join();
    EXPECT_EQ(count("pristroje"), 1);
}

TEST_F(MedicalDevicesTest, SavesTrimmedAndDeletes) {
    save({{"name", "  Ultrazvuk "},
          {"workingDir", "  "},
          {"parameters", " <RC> "},
          {"encoding", "cp852"},
          {"notes", " pozn. "}});
    save({{"name", "EKG"}, {"encoding", "UTF8"}});
    EXPECT_THAT(listed(), ElementsAre("EKG|/opt/ekg|||UTF-8|", "Ultrazvuk|/opt/ekg||<RC>|CP852|pozn."));
    // The listing shows a missing folder as empty text either way, so the column is read directly
    // to see that a blank one is stored as NULL.
    EXPECT_EQ(rows("SELECT COALESCE(spustit_v, 'NULL') FROM pristroje WHERE nazev = 'Ultrazvuk'"),
              std::vector<std::string>{"NULL"});

    const std::int64_t id = device_id("EKG");
    // The id makes this a change of the EKG row, which is why the table still holds two devices
    // below.
    save({{"id", id}, {"name", "EKG 2"}, {"encoding", " cp1250"}});
    // Written past the save command, which tidies encodings itself. The listing therefore has to
    // handle an unknown name on reading too, and gives UTF-8.
    db.execute("UPDATE pristroje SET kodovani = 'latin2' WHERE nazev = 'Ultrazvuk'");
    EXPECT_THAT(listed(), ElementsAre("EKG 2|/opt/ekg|||CP1250|", "Ultrazvuk|/opt/ekg||<RC>|UTF-8|pozn."));
    // Spelled out in full because the error check sends its arguments as they are, without the
    // defaults of `save`.
    const json gone = {{"id", 9999},       {"name", "Nikdo"},  {"programPath", "/opt/ekg"},
                       {"workingDir", ""}, {"parameters", ""}, {"encoding", ""},
                       {"notes", ""}};
    EXPECT_EQ(error_of("save_medical_device", {{"item", gone}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(count("pristroje"), 2);

    // Name and path are both blank here, and the message is about the name: it is checked first.
    EXPECT_EQ(error_of("save_medical_device", {{"item", {0, " ", " ", "", "", "", ""}}}),
              "Zadejte název přístroje (např. Ultrazvuk, EKG, Spirometr...).");
    EXPECT_EQ(error_of("save_medical_device", {{"item", {0, "X", " ", "", "", "", ""}}}),
              "Zadejte úplnou cestu k ovládacímu programu přístroje.");
    EXPECT_THAT(error_of("save_medical_device", {{"item",
                                                  {{"id", 0},
                                                   {"name", "X"},
                                                   {"programPath", "/x"},
                                                   {"workingDir", ""},
                                                   {"parameters", ""},
                                                   {"encoding", ""}}}}),
                HasSubstr("missing field `notes`"));

    EXPECT_EQ(call("delete_medical_device", {{"id", id}}), nullptr);
    EXPECT_EQ(error_of("delete_medical_device", {{"id", id}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("pristroje"), 1);
}

TEST_F(MedicalDevicesTest, LaunchesTheProgramWithThePatientAsWholeArguments) {
    // The program notes where it runs, what its streams are, and whether it holds any socket of ours.
    const fs::path program = sandbox.stand_in("sonograf", R"sh(
ls -l /proc/$$/fd | grep -c socket: > "$0.sockets"
streams="$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)"
echo "$streams" > "$0.streams"
echo $$ > "$0.pid.new" && mv "$0.pid.new" "$0.pid"
pwd > "$0.cwd")sh");
    // No working folder is given, so the answer below names the program's own folder, and the
    // program must find itself running there. The blanks around the path are dropped.
    save({{"name", "Sonograf"},
          {"programPath", " " + program.string() + " "},
          {"parameters", R"(-p "<PRI> <JME>" <JME> /rc=<RC11> <DG> <POJ>)"}});
    // The first name holds a quote, an ampersand and a command. Passed through a shell it would
    // break out of its argument; here it must arrive as one word.
    const json launched = launch(device_id("Sonograf"), R"(a" & rm x)");
    // This is the text shown to people. The quote inside the name isn't escaped, so the line can't
    // be split back into the real arguments, which are checked separately.
    const std::string command_line = program.string() + R"( -p "Dvořák a" & rm x" a" & rm x /rc=780121/1234 I10 111)";
    EXPECT_EQ(launched, (json{{"deviceName", "Sonograf"},
                              {"commandLine", command_line},
                              {"workingDir", program.parent_path().string()},
                              {"encoding", "UTF-8"},
                              {"message", "Spuštěn přístroj 'Sonograf': " + command_line}}));
    EXPECT_THAT(sandbox.arguments_of("sonograf"),
                ElementsAre("-p", R"(Dvořák a" & rm x)", R"(a" & rm x)", "/rc=780121/1234", "I10", "111"));
    // The script writes this file last, so once it exists the notes on sockets, streams and
    // process id before it are finished.
    wait_until("the program notes its folder", [&] { return platform::is_file(program.string() + ".cwd"); });
    EXPECT_EQ(trim(platform::read_file(program.string() + ".cwd")), program.parent_path().string());
    EXPECT_EQ(trim(platform::read_file(program.string() + ".sockets")), "0");
    EXPECT_EQ(platform::read_file(program.string() + ".streams"), "/dev/null\n/dev/null\n/dev/null\n");
    // Nobody is left a zombie: the ended program is waited for.
    const std::string pid = trim(platform::read_file(program.string() + ".pid"));
    // An ended process keeps its /proc entry until its parent waits for it, so the entry going
    // away proves the reaping.
    wait_until("the ended program is reaped", [&] { return !platform::path_exists("/proc/" + pid); });
    EXPECT_FALSE(platform::path_exists(program.parent_path() / "x.new"));
}

TEST_F(MedicalDevicesTest, StartsOnlyACommandLineThatThisWorkstationConfirmed) {
    // As a backup or another workstation could bring it.
    const fs::path written = sandbox.home() / "spusteno.txt";
    // Inserted directly, past the save command. If the shell ever ran this command it would create
    // `written`, so the absence of that file proves that nothing was started.
    db.execute("INSERT INTO pristroje (nazev, cesta, parametry) VALUES ('Spirometr', '/bin/sh', ?)",
               fmt::format(R"(-c "id > {}" <RC>)", written.string()));
    const std::int64_t device = device_id("Spirometr");
    const std::string refused = fmt::format(
        "Příkaz přístroje 'Spirometr' nebyl na této stanici potvrzen, a proto nebyl spuštěn:\n/bin/sh -c \"id > {}\" "
        "<RC>\n\nSpusťte přístroj tlačítkem Přístroje na kartě pacienta: před prvním spuštěním ukáže celý příkaz a "
        "zeptá se.",
        written.string());
    // The arguments are already split into words, but <RC> stays as it is, since no patient is
    // part of this call.
    const json shown = call("get_medical_device_command", {{"deviceId", device}});
    EXPECT_EQ(shown, (json{{"deviceId", device},
                           {"deviceName", "Spirometr"},
                           {"program", "/bin/sh"},
                           {"parameters", fmt::format(R"(-c "id > {}" <RC>)", written.string())},
                           {"arguments", {"-c", "id > " + written.string(), "<RC>"}},
                           {"workingDir", ""},
                           {"confirmed", false}}));
    EXPECT_EQ(launch_error(device), refused);

    // What was shown is confirmed only while the catalogue still holds it.
    const auto confirming = [&](const std::string& program, const std::string& parameters) {
        return json{{"deviceId", device}, {"program", program}, {"parameters", parameters}};
    };
    // First only the parameters differ, then only the program; either difference alone is enough
    // to refuse.
    EXPECT_EQ(error_of("confirm_medical_device_command", confirming("/bin/sh", "-c true")),
              "Příkaz přístroje 'Spirometr' se mezitím v číselníku změnil. Prohlédněte si jej znovu a potvrďte.");
    EXPECT_EQ(error_of("confirm_medical_device_command", confirming("/bin/bash", shown["parameters"])),
              "Příkaz přístroje 'Spirometr' se mezitím v číselníku změnil. Prohlédněte si jej znovu a potvrďte.");
    EXPECT_EQ(launch_error(device), refused);
    EXPECT_FALSE(platform::path_exists(written));

    EXPECT_EQ(call("confirm_medical_device_command", confirming("/bin/sh", shown["parameters"])), true);
    EXPECT_TRUE(call("get_medical_device_command", {{"deviceId", device}})["confirmed"]);
    // Calls the command directly because the `launch` helper would confirm again and hide a
    // confirmation that was not kept.
    call("launch_medical_device", patient(device));
    wait_until("the confirmed program runs", [&] { return platform::is_file(written); });
    EXPECT_TRUE(platform::is_file(platform::user_config_dir() / "confirmed_device_commands.json"));
    // `parametry` is a table in this query, while in `pristroje` it is a column.
    EXPECT_EQ(count("parametry WHERE hodnota LIKE '%spusteno%'"), 0) << "kept on this workstation only";

    // A changed argument asks again; so does another workstation, or another user of this one.
    platform::remove_quietly(written);
    db.execute("UPDATE pristroje SET parametry = CONCAT(parametry, ' x') WHERE id = ?", device);
    EXPECT_FALSE(call("get_medical_device_command", {{"deviceId", device}})["confirmed"]);
    EXPECT_THAT(launch_error(device), StartsWith("Příkaz přístroje 'Spirometr' nebyl na této stanici potvrzen"));
    // Putting the old parameters back makes the command confirmed again without asking: the
    // confirmation belongs to the text, not to the latest edit.
    db.execute("UPDATE pristroje SET parametry = ? WHERE id = ?", shown["parameters"].get<std::string>(), device);
    EXPECT_TRUE(call("get_medical_device_command", {{"deviceId", device}})["confirmed"]);
    // Confirmations lie in the user's configuration folder, so pointing APPDATA elsewhere leaves
    // this user without any, though the database is the same.
    sandbox.set_variable("APPDATA", (sandbox.home() / "jiny-uzivatel").string());
    EXPECT_EQ(launch_error(device), refused);
    EXPECT_FALSE(platform::path_exists(written));
}

TEST_F(MedicalDevicesTest, HandsTheDeviceItsCodePage) {
    const fs::path program = sandbox.stand_in("ekg");
    // The file is written only so that its folder exists; a working folder that doesn't would stop
    // the launch.
    const fs::path folder = sandbox.write("data/.keep", "").parent_path();
    save({{"name", "EKG"},
          {"programPath", program},
          {"workingDir", folder},
          {"parameters", "<PRI>"},
          {"encoding", "CP852 "}});
    EXPECT_THAT(launch(device_id("EKG")), Has({{"workingDir", folder.string()}, {"encoding", "CP852"}}));
    // The program receives CP852 bytes, one for each letter: "ř" is FD and "á" is A0. In UTF-8
    // each would take two.
    EXPECT_THAT(sandbox.arguments_of("ekg"), ElementsAre("Dvo\xFD\xA0k"));
}

TEST_F(MedicalDevicesTest, SaysWhyNothingStarted) {
    const fs::path not_executable = sandbox.write("bin/prostý", "#!/bin/sh\n");
    const fs::path folder = not_executable.parent_path();
    save({{"name", "Složka"}, {"programPath", folder}});
    save({{"name", "Bez práva"}, {"programPath", not_executable}, {"parameters", "<RC>"}});
    save({{"name", "Chybí"}, {"programPath", "/nikde/program"}, {"parameters", "<RC>"}});
    save({{"name", "Špatná složka"}, {"programPath", not_executable}, {"workingDir", not_executable}});
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('Prázdný', '  x')");
    // Set in the database because the save command refuses a blank path.
    db.execute("UPDATE pristroje SET cesta = ' ' WHERE nazev = 'Prázdný'");

    // Without this, the launches would end at the missing confirmation and never reach the errors
    // under test. Confirming doesn't need the program to exist. 'Prázdný' is left out because even
    // showing its command fails.
    for (const char* name : {"Složka", "Bez práva", "Chybí", "Špatná složka"}) confirm(device_id(name));
    // The folder exists and so passes the check of the path; the failure comes from the start
    // itself. The reason after the colon depends on the system and is not compared.
    EXPECT_THAT(launch_error(device_id("Složka")),
                StartsWith("Nepodařilo se spustit ovládací program přístroje 'Složka' (" + folder.string() + "): "));
    EXPECT_THAT(launch_error(device_id("Bez práva")),
                StartsWith(fmt::format("Nepodařilo se spustit ovládací program přístroje 'Bez práva' ({} 7801211234): ",
                                       not_executable.string())));
    EXPECT_EQ(launch_error(device_id("Chybí")),
              "Ovládací program přístroje 'Chybí' nebyl na tomto počítači nalezen na cestě:\n/nikde/program\n\n"
              "Sestavený příkaz:\n/nikde/program 7801211234");
    // A file given as the working folder counts as not existing. This program couldn't be started
    // either, so the message also shows that the folder is checked before the start.
    EXPECT_EQ(launch_error(device_id("Špatná složka")),
              "Zadaný výchozí adresář 'Spustit v' u přístroje 'Špatná složka' neexistuje:\n" + not_executable.string());
    // This device was never confirmed, yet the message is about its path: a blank path is noticed
    // before the confirmation is looked at.
    EXPECT_EQ(launch_error(device_id("Prázdný")), "U přístroje 'Prázdný' není v číselníku vyplněna Cesta k programu.");
    EXPECT_EQ(launch_error(424242), "Přístroj mezitím smazala jiná stanice; nic se neodeslalo.");
    EXPECT_EQ(error_of("get_medical_device_command", {{"deviceId", device_id("Prázdný")}}),
              "U přístroje 'Prázdný' není v číselníku vyplněna Cesta k programu.");
    EXPECT_EQ(error_of("get_medical_device_command", {{"deviceId", 424242}}),
              "Přístroj (ID 424242) nebyl v číselníku nalezen.");
    // Seven values arrive where `patient` sends six fields, and the surplus one is refused.
    EXPECT_THAT(error_of("launch_medical_device", {{"input", {1, "a", "b", "c", "d", "e", "f"}}}),
                HasSubstr("fewer elements in array"));
}

TEST_F(MedicalDevicesTest, PicksTheProgramAndItsFolder) {
    const fs::path program = sandbox.stand_in("spirometr");
    std::vector<platform::FileDialog> asked;
    workstation.window().on_dialog = [&](const platform::FileDialog& dialog) -> std::optional<fs::path> {
        asked.push_back(dialog);
        if (dialog.kind == platform::FileDialog::choose_folder) return std::nullopt;
        return program;
    };
    EXPECT_EQ(call("pick_medical_device_exe", {{"initialPath", " " + program.string() + " "}}), program.string());
    EXPECT_EQ(call("pick_medical_device_exe", {{"initialPath", "/nikde/x"}}), program.string());
    EXPECT_EQ(call("pick_medical_device_dir", {{"initialDir", program.string()}}), nullptr);
    // An ASSERT, because the lines below index `asked` and must not run when a request is missing.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, "Vyberte ovládací program přístroje");
    EXPECT_EQ(asked[0].start, program.parent_path());
    EXPECT_EQ(asked[0].filters.front(), "Všechny soubory (*)");
    EXPECT_EQ(asked[1].start, fs::path());  // a folder that does not exist is not offered
    EXPECT_EQ(asked[2].title, "Vyberte výchozí pracovní adresář ovládacího programu (Spustit v)");
    // The folder dialog was given the path of a file and opens in the folder that holds it.
    EXPECT_EQ(asked[2].start, program.parent_path());

    // With no handler the dialog can't open, which must be reported as an error and not as a
    // cancelled choice. It also drops the lambda that refers to locals of this test.
    workstation.window().on_dialog = nullptr;
    EXPECT_THAT(error_of("pick_medical_device_dir"), StartsWith("Nelze otevřít dialog výběru složky: "));
}

}  // namespace
}  // namespace talvoran::test
