/*
 * Exercises the two commands that write billing files to disk and show them in the file manager. A
 * save settles the file name, folder and encoding, may let a dialog choose another place, and then
 * writes the encoded bytes, so the tests compare both the reply and the raw file. Folders lie in
 * the sandbox's home, whose contents and environment variables steer the defaults. Dialog answers
 * come from the window's on_dialog callback, which has to be set before a save that uses the
 * dialog.
 */
#include <gmock/gmock.h>

#include "features/invoices/export_files.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class ExportFilesTest : public CommandTest {
protected:
    json save(const json& input) { return call("save_billing_export_file", {{"input", input}}); }
};

TEST_F(ExportFilesTest, SavesIntoTheFolderInTheChosenCodePage) {
    // Neither folder level exists yet, so the save has to create both, with an accented letter in
    // the path.
    const fs::path folder = sandbox.home() / "dávky" / "2026";
    // Name and folder are padded with spaces, and the reply shows them trimmed.
    const json saved = save({{"filename", " FDAVKA.111 "},
                             {"content", "F2.00 Malá\r\nV\r\n"},
                             {"targetDir", " " + folder.string() + " "},
                             {"encoding", "CP852"}});
    EXPECT_EQ(saved, json({{"saved", true},
                           {"fullPath", (folder / "FDAVKA.111").string()},
                           {"directory", folder.string()},
                           {"filename", "FDAVKA.111"},
                           {"encoding", "CP852"}}));
    // In CP852 the letter á is the single byte A0. The line ends must reach the file as given,
    // without translation.
    EXPECT_EQ(platform::read_file(folder / "FDAVKA.111"), "F2.00 Mal\xA0\r\nV\r\n");

    // Each character that cannot stand in a file name on Windows becomes an underscore, so the
    // slash does not lead into a folder `a`. The encoding name is read regardless of case and
    // surrounding spaces.
    const json replaced =
        save({{"filename", "a/b:c?"}, {"content", "ž"}, {"targetDir", folder.string()}, {"encoding", " utf-8 "}});
    EXPECT_THAT(replaced, Has({{"filename", "a_b_c_"}, {"encoding", "UTF-8"}}));
    EXPECT_EQ(platform::read_file(folder / "a_b_c_"), "ž");
    // Saving under the same name replaces the content: the two UTF-8 bytes of ž give way to the
    // single byte 9E of Windows-1250.
    save({{"filename", "a/b:c?"}, {"content", "ž"}, {"targetDir", folder.string()}, {"encoding", "windows-1250"}});
    EXPECT_EQ(platform::read_file(folder / "a_b_c_"), "\x9E");

    // The reply carries one fixed label for each encoding, whatever spelling was asked for. An
    // empty or null name falls back to CP852.
    const std::pair<json, std::string> labels[] = {
        {"cp1250", "Windows-1250"}, {"WIN1250", "Windows-1250"}, {"852", "CP852"}, {"", "CP852"}, {nullptr, "CP852"}};
    for (const auto& [name, label] : labels) {
        EXPECT_EQ(
            save({{"filename", "x"}, {"content", ""}, {"targetDir", folder.string()}, {"encoding", name}})["encoding"],
            label)
            << name;
    }

    // A plain file stands where a parent folder would be needed, so creating `soubor/a` fails.
    platform::write_file(sandbox.home() / "soubor", "");
    EXPECT_THAT(
        error_of("save_billing_export_file",
                 {{"input", {{"filename", "x"}, {"content", ""}, {"targetDir", (sandbox.home() / "soubor" / "a")}}}}),
        StartsWith("Nelze vytvořit cílovou složku " + (sandbox.home() / "soubor" / "a").string() + ": "));
    // The system's cause of each is told by its kind, said again with the step's words before it.
    const Reply missing =
        workstation.run("save_billing_export_file",
                        {{"input", {{"filename", "x"}, {"content", ""}, {"targetDir", "/proc/talvoran/davky"}}}});
    EXPECT_THAT(missing.text, StartsWith("Nelze vytvořit cílovou složku /proc/talvoran/davky: "));
    // Linux lets nobody create folders in /proc, not even root, so this fails whoever runs the
    // test. The path told is /proc/talvoran, the first level that could not be made, and not the
    // full target.
    EXPECT_EQ(missing.refusal.kind, RefusalKind::file_missing);
    ASSERT_EQ(missing.refusal.fields.size(), 1u);
    EXPECT_EQ(missing.refusal.fields[0].key, "path");
    EXPECT_EQ(missing.refusal.fields[0].stored, "/proc/talvoran");
    // A folder already bears the name of the file, so the target folder is fine and the failure
    // comes at the writing step, with its own message and kind.
    platform::create_folders(folder / "obsazeno");
    const Reply is_a_folder =
        workstation.run("save_billing_export_file",
                        {{"input", {{"filename", "obsazeno"}, {"content", ""}, {"targetDir", folder.string()}}}});
    EXPECT_THAT(is_a_folder.text, StartsWith("Chyba při zápisu souboru " + (folder / "obsazeno").string() + ": "));
    EXPECT_EQ(is_a_folder.refusal.kind, RefusalKind::is_a_folder);
    // `useDialog` may be left out, as in the saves above, but an explicit null is refused as a
    // wrong type.
    EXPECT_THAT(
        error_of("save_billing_export_file", {{"input", {{"filename", "x"}, {"content", ""}, {"useDialog", nullptr}}}}),
        HasSubstr("invalid type"));
}

// The file of a batch or an invoice is written only while its record is there: deleted at another station first, the
// save says so, asks nobody where to save it, and writes nothing.
TEST_F(ExportFilesTest, AFileOfABatchOrInvoiceIsWrittenOnlyWhileItIsStored) {
    int asked = 0;
    // The callback counts its calls and answers with a path outside the target folder, so the two
    // ways of saving leave separate traces.
    workstation.window().on_dialog = [&](const platform::FileDialog&) {
        ++asked;
        return std::optional(sandbox.home() / "vybráno" / "SOUBOR");
    };
    const fs::path folder = sandbox.home() / "export";
    const std::int64_t batch = db.insert("davky", {{"pojistovna_kod", "111"},
                                                   {"typ_davky", "98"},
                                                   {"icz", "1"},
                                                   {"rok", 2026},
                                                   {"mesic", 11},
                                                   {"cislo_davky", 1}});
    const std::int64_t invoice = db.insert("faktury", {{"cislo_faktury", 2026001},
                                                       {"pojistovna_kod", "111"},
                                                       {"icz", "1"},
                                                       {"datum_vystaveni", "2026-12-01"},
                                                       {"datum_splatnosti", "2026-12-15"}});
    const struct {
        const char* key;
        std::int64_t id;
        const char* table;
        std::string refusal;
    } records[] = {
        {"batchId", batch, "davky",
         "Dávka už v databázi není (mezitím ji smazala jiná stanice); žádný soubor se nezapsal."},
        {"invoiceId", invoice, "faktury",
         "Faktura už v databázi není (mezitím ji smazala jiná stanice); žádný soubor se nezapsal."},
    };
    // Both kinds of record go through the same steps: save while the row exists, remove the files,
    // delete the row, save again. The counter is reset at the end for the next kind.
    for (const auto& record : records) {
        SCOPED_TRACE(record.key);
        const auto input = [&](bool use_dialog) {
            return json{{record.key, record.id},
                        {"filename", "KDAVKA.111"},
                        {"content", "D"},
                        {"targetDir", folder.string()},
                        {"useDialog", use_dialog}};
        };
        // While the record exists both ways succeed, and just the second one opens the dialog,
        // hence one question.
        for (const bool use_dialog : {false, true}) EXPECT_THAT(save(input(use_dialog)), Has({{"saved", true}}));
        EXPECT_EQ(asked, 1);
        // Both folders are removed so that finding either one later would prove that a refused
        // save had written or created something.
        fs::remove_all(folder);
        fs::remove_all(sandbox.home() / "vybráno");
        db.execute(fmt::format("DELETE FROM {} WHERE id = ?", record.table), record.id);
        for (const bool use_dialog : {false, true}) {
            EXPECT_EQ(error_of("save_billing_export_file", {{"input", input(use_dialog)}}), record.refusal);
        }
        // The count has not moved, so the record is looked up before the dialog opens and not
        // after the user has picked a place.
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(platform::path_exists(folder));
        EXPECT_FALSE(platform::path_exists(sandbox.home() / "vybráno"));
        asked = 0;
    }
}

TEST_F(ExportFilesTest, StartsInTheUsualFolders) {
    const fs::path home = sandbox.home();
    // The input is a JSON array here, read by position as name, content and folder. The blank name
    // becomes KDAVKA.111, and the blank folder becomes the home folder because no Downloads folder
    // exists yet.
    EXPECT_EQ(save({"  ", "K", " "}), json({{"saved", true},
                                            {"fullPath", (home / "KDAVKA.111").string()},
                                            {"directory", home.string()},
                                            {"filename", "KDAVKA.111"},
                                            {"encoding", "CP852"}}));
    platform::create_folders(home / "Downloads");
    platform::create_folders(home / "Documents");
    // Keys are matched by exact case: `TargetDir` is ignored, so `/nikam` plays no part and the
    // Downloads folder is used.
    EXPECT_EQ(save({{"filename", "a"}, {"content", ""}, {"TargetDir", "/nikam"}})["directory"],
              (home / "Downloads").string());
    // The price list title leads to Documents although Downloads exists too.
    EXPECT_EQ(save({{"filename", "a"}, {"content", ""}, {"dialogTitle", "Ceník"}})["directory"],
              (home / "Documents").string());
    // Without a home folder the files go to `export_zp` under the working folder.
    sandbox.set_variable("HOME", std::nullopt);
    EXPECT_EQ(save({{"filename", "a"}, {"content", ""}})["directory"], (home / "work" / "export_zp").string());
    // A profile that is no folder is no Documents folder, but still the default one.
    sandbox.set_variable("USERPROFILE", (home / "profil").string());
    EXPECT_EQ(save({{"filename", "a"}, {"content", ""}, {"dialogTitle", "Ceník"}})["directory"],
              (home / "profil").string());
}

TEST_F(ExportFilesTest, AsksWhereToSave) {
    std::vector<platform::FileDialog> asked;
    // The callback returns this variable by reference to its current value. While it is empty, the
    // dialog counts as cancelled.
    std::optional<fs::path> answer;
    workstation.window().on_dialog = [&](const platform::FileDialog& dialog) {
        asked.push_back(dialog);
        return answer;
    };
    const fs::path folder = sandbox.home() / "export";
    const json input = {
        {"filename", "KDAVKA.211"}, {"content", "D"}, {"targetDir", folder.string()}, {"useDialog", true}};
    // Cancelling is a normal reply and no error: `saved` is false and the path is empty, while
    // folder, name and encoding still tell what was proposed.
    EXPECT_EQ(save(input), json({{"saved", false},
                                 {"fullPath", ""},
                                 {"directory", folder.string()},
                                 {"filename", "KDAVKA.211"},
                                 {"encoding", "CP852"}}));
    // The target folder is just the dialog's starting point, so it must not be created before the
    // user confirms.
    EXPECT_FALSE(platform::path_exists(folder));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, platform::FileDialog::save_file);
    EXPECT_EQ(asked[0].title, "Uložit datový soubor pro zdravotní pojišťovnu (KDAVKA / FDAVKA)");
    EXPECT_EQ(asked[0].start, folder / "KDAVKA.211");
    // Each filter is a label followed by its patterns in brackets, separated by spaces. The label
    // may hold brackets of its own, and the pattern for all files is a plain `*`.
    EXPECT_THAT(asked[0].filters,
                ElementsAre("Dávky a faktury ZP (KDAVKA.*;FDAVKA.*) (KDAVKA.* FDAVKA.* *.111 *.201 *.205 *.207 *.209 "
                            "*.211 *.213)",
                            "Všechny soubory (*.*) (*)"));

    // The chosen path outranks the proposed one: directory and name in the reply come from the
    // answer, and its missing folder is created.
    answer = sandbox.home() / "jinam" / "dávka.txt";
    json chosen = input;
    // A filter given by the caller replaces the default ones. The text before the bar is the label
    // and the text after it the pattern, so `JSON|*.json` becomes `JSON (*.json)`.
    chosen.update({{"dialogTitle", "Uložit ceník 'A'"}, {"dialogFilter", "JSON|*.json"}});
    EXPECT_EQ(save(chosen), json({{"saved", true},
                                  {"fullPath", answer->string()},
                                  {"directory", answer->parent_path().string()},
                                  {"filename", "dávka.txt"},
                                  {"encoding", "CP852"}}));
    EXPECT_EQ(platform::read_file(*answer), "D");
    EXPECT_EQ(asked[1].title, "Uložit ceník 'A'");
    EXPECT_THAT(asked[1].filters, ElementsAre("JSON (*.json)"));
}

TEST_F(ExportFilesTest, ShowsTheFolderOfAFile) {
    sandbox.stand_in("xdg-open");
    const fs::path home = sandbox.home();
    platform::create_folders(home / "export");
    platform::write_file(home / "export" / "FDAVKA.111", "F");
    const auto revealed = [&](const std::string& path) {
        // The arguments recorded by an earlier call are removed first; otherwise a call that
        // opened nothing could pass on the old record.
        platform::remove_quietly(home / "bin" / "xdg-open.arguments");
        EXPECT_EQ(call("reveal_export_file_in_explorer", {{"filePath", path}}), true);
        return sandbox.arguments_of("xdg-open");
    };
    EXPECT_THAT(revealed(" " + (home / "export" / "FDAVKA.111").string() + " "),
                ElementsAre((home / "export").string()));
    platform::create_folders(home / "Downloads");
    // Neither the file nor its folder exists, so Downloads is opened instead. It is created just
    // before this step because the fallback needs it.
    EXPECT_THAT(revealed((home / "nic" / "FDAVKA.111").string()), ElementsAre((home / "Downloads").string()));
    // A path that is itself a folder is treated like a file: its parent is opened.
    EXPECT_THAT(revealed((home / "export").string()), ElementsAre(home.string()));
    EXPECT_EQ(error_of("reveal_export_file_in_explorer", {{"filePath", "  "}}), "Cesta k souboru je prázdná.");
}

}  // namespace
}  // namespace talvoran::test
