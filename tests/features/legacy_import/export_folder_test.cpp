/*
 * Tests the two commands that come before an import of an export folder: one reports what the
 * folder and the database hold, the other lets the user pick the folder. The tests build real
 * files in the sandbox and compare the JSON replies.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class ExportFolder : public CommandTest {};

// Only plain files directly in each folder count. The directory stara.xml is no export, while a
// file named just ".xml" is one. Of the documents only zprava.pdf counts, since the others have no
// extension, lie deeper or are links.
TEST_F(ExportFolder, ListsTheExportsAndCountsTheDocuments) {
    const fs::path folder = sandbox.home() / "export";
    sandbox.write("export/PACIENTI.XML", "");
    sandbox.write("export/Navstevy.xml", "");
    sandbox.write("export/.xml", "");
    sandbox.write("export/poznamky.txt", "");
    fs::create_directories(folder / "stara.xml");
    sandbox.write("export/Dokumenty/zprava.pdf", "");
    sandbox.write("export/Dokumenty/bez_pripony", "");
    sandbox.write("export/Dokumenty/hlouba/jina.pdf", "");
    // A link is no document: the import does not take it.
    fs::create_symlink(folder / "Dokumenty" / "zprava.pdf", folder / "Dokumenty" / "odkaz.pdf");
    add_patient();

    // The blanks around the path must be trimmed, and PACIENTI.XML must be recognised despite its
    // upper case.
    EXPECT_THAT(call("check_fm_export_folder", {{"customPath", "  " + folder.string() + " "}}),
                Has({{"folderPath", folder.string()},
                     {"folderExists", true},
                     {"hasPatientsXml", true},
                     {"xmlFilesCount", 3},
                     {"xmlFileNames", {".xml", "Navstevy.xml", "PACIENTI.XML"}},
                     {"documentsFilesCount", 1},
                     {"existingPatientsCount", 1},
                     {"dbConnected", true}}));
}

TEST_F(ExportFolder, BlankMeansTheDefaultFolderAndNothingThereIsNoFailure) {
    const std::string default_folder = (sandbox.home() / "Export").string();
    for (const json& path : {json("   "), json(nullptr)}) {
        EXPECT_THAT(call("check_fm_export_folder", {{"customPath", path}}), Has({{"folderPath", default_folder},
                                                                                 {"folderExists", false},
                                                                                 {"xmlFilesCount", 0},
                                                                                 {"xmlFileNames", json::array()},
                                                                                 {"documentsFilesCount", 0}}));
    }
    // Without a database the command still has to answer, with 0 patients instead of an error.
    workstation.disconnect();
    EXPECT_THAT(call("check_fm_export_folder"), Has({{"dbConnected", false}, {"existingPatientsCount", 0}}));
}

TEST_F(ExportFolder, DialogStartsInTheExportFolderAndCancelAnswersNull) {
    std::vector<fs::path> starts;
    // Empty at first, which stands for a cancelled dialog. The callback holds it by reference, so
    // the later assignment changes the answer of the next call.
    std::optional<fs::path> answer;
    workstation.window().on_dialog = [&](const platform::FileDialog& dialog) {
        EXPECT_EQ(dialog.kind, platform::FileDialog::choose_folder);
        starts.push_back(dialog.start);
        return answer;
    };
    EXPECT_EQ(call("pick_fm_export_folder"), json(nullptr));
    answer = sandbox.home();
    EXPECT_EQ(call("pick_fm_export_folder"), answer->string());
    fs::create_directories(sandbox.home() / "Export");
    call("pick_fm_export_folder");
    // The first two dialogs start in the home folder because Export does not exist yet; the third
    // starts in Export once it has been created.
    EXPECT_THAT(starts, ElementsAre(sandbox.home(), sandbox.home(), sandbox.home() / "Export"));
}

}  // namespace
}  // namespace talvoran::test
