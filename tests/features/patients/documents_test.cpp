/*
 * Follows a patient's documents through saving, reading the content, deleting and opening in the
 * desktop's program. The tests send input through the commands and compare the replies with the
 * rows of dokumenty, because what is stored often differs from what was typed: names, types, dates
 * and paths are derived or tidied on the way. Content may sit in the row, or for an imported
 * document in an export folder, from where the first read copies it into the row. The sandbox home
 * supplies those folders, so the tests write files there before asking for the content. Saves with
 * a read part are checked against changes from a second workstation.
 */
#include <sys/stat.h>

#include "core/encodings.h"
#include "core/text.h"
#include "features/patients/documents.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class DocumentsTest : public CommandTest {
protected:
    // Every text defaults to blank, so a test shows just what it sends. No read part goes along,
    // which means that the save is not compared with the stored row. An id among the changes makes
    // it an update.
    json save(const json& changes) {
        json input = {{"patientId", patient}, {"docType", ""}, {"name", ""},
                      {"description", ""},    {"date", ""},    {"fileName", ""}};
        if (!changes.is_null()) input.update(changes);
        return call("save_patient_document", {{"input", input}});
    }
    /// A document taken over from the predecessor: a path, no content.
    std::int64_t exported(const std::string& path) const {
        return db.insert("dokumenty", {{"pacient_id", patient}, {"nazev", "Zpráva"}, {"cesta_k_souboru", path}});
    }
    json content(std::int64_t id) { return call("get_patient_document_content", {{"documentId", id}}); }
    // Goes to the table instead of a reply, to see the path as it is kept. at(0) throws when the
    // row does not exist, which fails the test.
    std::string stored_path(std::int64_t id) const {
        return rows(fmt::format("SELECT cesta_k_souboru FROM dokumenty WHERE id = {}", id)).at(0);
    }

    const std::int64_t patient = add_patient();
};

TEST_F(DocumentsTest, DerivesNameTypeAndDateFromWhatIsSent) {
    const std::string today = local_today().czech();
    struct Case {
        json input;
        std::string name, type, date, path;
    };
    // The type comes from the ending after the last dot, so "scan.final.pdf" gives PDF, but a type
    // that is sent wins: jpg stays JPG beside foto.png. Both "5.3.2024" and "2024-03-05" become
    // 05.03.2024, and a date that cannot be read becomes today. The name falls back to the file
    // name and then to "Dokument".
    for (const auto& [input, name, type, date, path] : std::initializer_list<Case>{
             {{{"fileName", " scan.final.pdf "}}, "scan.final.pdf", "PDF", today, "scan.final.pdf"},
             {{{"docType", " jpg "}, {"fileName", "foto.png"}, {"date", "5.3.2024"}},
              "foto.png",
              "JPG",
              "05.03.2024",
              "foto.png"},
             {{{"name", " Zpráva "}, {"fileName", "bez_pripony"}, {"date", "2024-03-05"}},
              "Zpráva",
              "",
              "05.03.2024",
              "bez_pripony"},
             {{{"date", "nevím"}}, "Dokument", "", today, ""},
             // Only the name is kept of a path, so that no load reads a file that the sender chose.
             {{{"fileName", "/etc/passwd"}}, "passwd", "", today, "passwd"},
             {{{"fileName", "C:\\Users\\lekar\\zprava.txt"}}, "zprava.txt", "TXT", today, "zprava.txt"},
         }) {
        const json row = save(input);
        EXPECT_THAT(row, Has({{"name", name},
                              {"docType", type},
                              {"date", date},
                              {"filePath", path},
                              {"fileSize", 0},
                              {"hasBinary", false}}))
            << input;
    }
    // The reply shows a missing type as an empty string, while the column holds NULL.
    EXPECT_THAT(rows("SELECT typ_dokumentu FROM dokumenty WHERE nazev = 'Dokument'"), ElementsAre("NULL"));

    // The interface sends an imported document's path back as it got it: that path stays.
    const std::int64_t imported = exported("C:\\Export\\S12_nalez.pdf");
    save({{"id", imported}, {"name", "Nález"}, {"fileName", "C:\\Export\\S12_nalez.pdf"}});
    EXPECT_EQ(stored_path(imported), "C:\\Export\\S12_nalez.pdf");
    // Only the folder differs from the stored path, and that is enough: the path no longer matches
    // as a whole, so it is cut down to its file name like any newly sent one.
    save({{"id", imported}, {"name", "Nález"}, {"fileName", "C:\\Jinde\\S12_nalez.pdf"}});
    EXPECT_EQ(stored_path(imported), "S12_nalez.pdf");
}

TEST_F(DocumentsTest, KeepsTheContentUntilNewContentIsSent) {
    // The data URL prefix is dropped before decoding. The 12 Base64 characters after it, with no
    // padding, make 9 bytes.
    const json saved = save({{"fileName", "a.txt"}, {"contentBase64", "data:text/plain;base64,UMWZw61sb2hh"}});
    EXPECT_THAT(saved, Has({{"fileSize", 9}, {"hasBinary", true}}));
    const std::int64_t id = saved["id"];

    // Blank content means that none was sent, not that the file should be emptied: the name
    // changes and the 9 bytes stay.
    const json changed = save({{"id", id}, {"name", "Příloha"}, {"fileName", "a.txt"}, {"contentBase64", "  "}});
    EXPECT_THAT(changed, Has({{"id", id}, {"name", "Příloha"}, {"fileSize", 9}}));
    EXPECT_THAT(content(id), Has({{"id", id},
                                  {"name", "Příloha"},
                                  {"fileName", "a.txt"},
                                  {"docType", "TXT"},
                                  {"mimeType", "text/plain; charset=utf-8"},
                                  {"fileSize", 9},
                                  {"contentBase64", "UMWZw61sb2hh"}}));
    save({{"id", id}, {"fileName", "a.txt"}, {"contentBase64", "UMWZw61sb2hhIDI="}});
    EXPECT_EQ(decode_base64(content(id)["contentBase64"].get<std::string>()), "Příloha 2");

    const auto before = checksums();
    // The array is read by position: id, patient, type, name, description, date, file name,
    // content. The asterisk is outside the Base64 alphabet, and decoding has to fail before any
    // column is written.
    EXPECT_EQ(error_of("save_patient_document", {{"input", {id, patient, "", "", "", "", "a.txt", "ne*base64"}}}),
              "Neplatný znak v Base64 obsahu souboru.");
    EXPECT_EQ(checksums(), before);
}

TEST_F(DocumentsTest, AFieldOrFileChangedElsewhereSinceItWasReadIsRefusedAndOtherFieldsMerge) {
    const std::int64_t id =
        save({{"name", "Zpráva"}, {"fileName", "zprava.txt"}, {"contentBase64", encode_base64("první")}})["id"];
    // Builds the read part from the clinical card, as a station shows the document. The card's
    // filePath goes in as fileName, and no content is included, so a replaced file is noticed by
    // its name. Index 0 is enough because the patient has one document.
    const auto read_document = [&](Workstation& station) {
        json row = station.call("get_patient_clinical_card", {{"patientId", patient}})["documents"][0];
        return json{{"id", id},
                    {"patientId", patient},
                    {"docType", row["docType"]},
                    {"name", row["name"]},
                    {"description", row["description"]},
                    {"date", row["date"]},
                    {"fileName", row["filePath"]}};
    };
    // The input starts as a copy of what was read, so a field differs from the read part only if
    // it is listed in the changes.
    const auto save_over = [&](Workstation& station, const json& read, const json& changes) {
        json input = read;
        input.update(changes);
        return station.run("save_patient_document", {{"input", input}, {"read", read}});
    };
    const auto stored = [&] {
        // The cast turns the stored bytes into text, so that one string shows the texts, the path
        // and the content together.
        return rows(
            fmt::format("SELECT CONCAT(nazev, '|', COALESCE(popis, ''), '|', cesta_k_souboru, '|', "
                        "CAST(obsah_binarni AS CHAR)) FROM dokumenty WHERE id = {}",
                        id));
    };
    const auto other = another_workstation();
    // Taken before the other station saves, so this copy is out of date for all the cases below.
    const json seen_here = read_document(workstation);
    ASSERT_TRUE(save_over(*other, read_document(*other),
                          {{"description", "Z interny"},
                           {"fileName", "zprava-opravena.txt"},
                           {"contentBase64", encode_base64("opravená")}})
                    .ok);

    // In the first case the description was read as empty, is stored as "Z interny" and is typed
    // as "Z chirurgie". In the second the file was read as zprava.txt but is stored as
    // zprava-opravena.txt, so neither the new name nor the new content may go in.
    for (const auto& [changes, refusal] : std::initializer_list<std::pair<json, std::string>>{
             {{{"description", "Z chirurgie"}},
              "Pole „Popis“ mezitím změnila jiná stanice: nyní obsahuje „Z interny“."},
             // Content that replaced the file elsewhere is not replaced again unseen.
             {{{"fileName", "zprava-nova.txt"}, {"contentBase64", encode_base64("moje")}},
              "Pole „Soubor“ mezitím změnila jiná stanice: nyní obsahuje „zprava-opravena.txt“."},
         }) {
        EXPECT_THAT(save_over(workstation, seen_here, changes).text, StartsWith(refusal)) << changes;
        EXPECT_THAT(stored(), ElementsAre("Zpráva|Z interny|zprava-opravena.txt|opravená")) << changes;
    }

    // The name alone, over the rest as stored now, as the page sends it.
    json now = read_document(workstation);
    now["name"] = seen_here["name"];
    // Only the name differs from the fresh read, so the other station's description and file must
    // come through untouched.
    EXPECT_TRUE(save_over(workstation, now, {{"name", "Propouštěcí zpráva"}}).ok);
    EXPECT_THAT(stored(), ElementsAre("Propouštěcí zpráva|Z interny|zprava-opravena.txt|opravená"));
}

// The program writes the type in capitals and the texts trimmed: a station whose next save of those fields compares
// with what it typed ("txt") compares with what was stored from it ("TXT"), which no other station changed. A change
// elsewhere is still refused.
TEST_F(DocumentsTest, AValueThatTheSaveRewroteIsNoChangeOfAnotherStation) {
    const json typed = {{"patientId", patient},    {"docType", " txt"},    {"name", "Zpráva "},
                        {"description", " Z RTG"}, {"date", "05.11.2026"}, {"fileName", "zprava.txt"}};
    json first = typed;
    first["contentBase64"] = encode_base64("obsah");
    const std::int64_t id = call("save_patient_document", {{"input", first}})["id"];
    EXPECT_THAT(
        rows(fmt::format("SELECT CONCAT(typ_dokumentu, '|', nazev, '|', popis) FROM dokumenty WHERE id = {}", id)),
        ElementsAre("TXT|Zpráva|Z RTG"));
    // The read part is what was typed, " txt" with its space, and not the reply with "TXT". The
    // comparison has to tidy it the same way as the save did; otherwise the station's own save
    // would look like a change from elsewhere.
    json read = typed;
    read["id"] = id;
    json next = read;
    // Type, name and description all change here, so each of the three rewritten values is
    // compared with its stored form.
    next["docType"] = "pdf";
    next["name"] = "Zpráva z RTG";
    next["description"] = "Z RTG, snímek";
    EXPECT_THAT(call("save_patient_document", {{"input", next}, {"read", read}}),
                Has({{"docType", "PDF"}, {"name", "Zpráva z RTG"}, {"description", "Z RTG, snímek"}}));
    read = next;

    // The station's read part says "pdf", which tidied is PDF. DOC matches neither that nor the
    // new JPG, so this one is a real change.
    db.execute("UPDATE dokumenty SET typ_dokumentu = 'DOC'");
    next["docType"] = "jpg";
    EXPECT_THAT(error_of("save_patient_document", {{"input", next}, {"read", read}}),
                StartsWith("Pole „Typ“ mezitím změnila jiná stanice: nyní obsahuje „DOC“."));
}

TEST_F(DocumentsTest, NeverTouchesAnotherPatientsDocument) {
    const std::int64_t other = add_patient("Svoboda", "800101/0003");
    const json theirs = save({{"patientId", other}, {"fileName", "jejich.pdf"}});
    const auto before = checksums();
    // The content is valid Base64, so the refusal can only come from the document's owner.
    EXPECT_EQ(error_of("save_patient_document", {{"input", {theirs["id"], patient, "", "", "", "", "x.pdf", "AA=="}}}),
              "Chyba při ukládání dokumentu: dokument patří jinému pacientovi, proto se nic neuložilo");
    EXPECT_EQ(error_of("save_patient_document", {{"input", {999, patient, "", "", "", "", "x.pdf", nullptr}}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(error_of("delete_patient_document", {{"documentId", theirs["id"]}, {"patientId", patient}}),
              "Chyba při mazání dokumentu: dokument patří jinému pacientovi, proto se nic nesmazalo");
    EXPECT_EQ(checksums(), before);
    // The same delete succeeds once the patient matches. It has to follow the checksum comparison,
    // as it is the first call after the setup that changes a row.
    EXPECT_EQ(call("delete_patient_document", {{"documentId", theirs["id"]}, {"patientId", other}}), true);
    EXPECT_EQ(error_of("delete_patient_document", {{"documentId", theirs["id"]}, {"patientId", other}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(error_of("get_patient_document_content", {{"documentId", theirs["id"]}}),
              "Dokument nebyl v databázi nalezen.");
}

TEST_F(DocumentsTest, ReadsAnExportedFileOnceAndKeepsItsContent) {
    sandbox.write("work/export/dokumenty/zprava.pdf", "%PDF nálezu");
    // The path's folder belongs to another computer, so only its last part is of use. No file is
    // called S1234_zprava.pdf; without the number in front, the name fits zprava.pdf in the export
    // folder.
    const std::int64_t id = exported("C:\\Export\\dokumenty\\S1234_zprava.pdf");
    EXPECT_THAT(content(id), Has({{"fileName", "zprava.pdf"},
                                  {"mimeType", "application/pdf"},
                                  {"contentBase64", encode_base64("%PDF nálezu")}}));
    // The stored path becomes the name of the file that was found.
    EXPECT_EQ(stored_path(id), "zprava.pdf");
    // With the file gone, the next read can answer only from the row. Its 12 bytes are 11
    // characters, of which "á" takes two.
    fs::remove(sandbox.home() / "work/export/dokumenty/zprava.pdf");
    EXPECT_EQ(content(id)["fileSize"], 12);

    // An empty file is answered as it is and not kept.
    sandbox.write("dokumenty/prazdny.txt", "");
    const std::int64_t empty = exported("prazdny.txt");
    EXPECT_EQ(content(empty)["fileSize"], 0);
    EXPECT_THAT(rows(fmt::format("SELECT obsah_binarni IS NULL FROM dokumenty WHERE id = {}", empty)),
                ElementsAre("1"));
}

TEST_F(DocumentsTest, TakesAnExportedFileOnlyWhenItIsSurelyThisDocuments) {
    const std::string missing =
        "Binární obsah tohoto dokumentu není v databázi ani v podsložce export/dokumenty/ nalezen. Uložte "
        "vyexportované soubory do export/dokumenty/ nebo soubor nahrajte tlačítkem Upravit.";
    // S1 and S2 differ only in their numbers, which makes the bare name zprava.pdf ambiguous,
    // while nalez.pdf exists under one number alone. The two files after Pozvanka.PDF lie in the
    // working folder, outside the export.
    sandbox.write("work/export/dokumenty/S1_zprava.pdf", "první");
    sandbox.write("work/export/dokumenty/S2_zprava.pdf", "druhý");
    sandbox.write("work/export/dokumenty/S7_nalez.pdf", "sedmý");
    sandbox.write("work/export/dokumenty/Pozvanka.PDF", "pozvánka");
    sandbox.write("work/tajne.txt", "cizí");
    sandbox.write("work/S12_zprava", "bez přípony");
    fs::create_symlink(sandbox.home() / "work/tajne.txt", sandbox.home() / "work/export/dokumenty/S9_klic.pdf");
    struct Case {
        std::string path;
        std::string found;
    };
    // An empty second value means that the document must be refused. Names match regardless of
    // case, so "s1_ZPRAVA.pdf" finds S1_zprava.pdf. S8_nalez.pdf finds nothing, since the only
    // file of that name bears the number 7.
    for (const auto& [path, found] : std::initializer_list<Case>{
             {"S2_zprava.pdf", "druhý"},
             {"s1_ZPRAVA.pdf", "první"},
             {"pozvanka.pdf", "pozvánka"},
             {"S7_nalez.pdf", "sedmý"},
             // Two files share the name, or the only one carries another patient's number.
             {"S3_zprava.pdf", ""},
             {"zprava.pdf", ""},
             {"nalez.pdf", ""},
             {"S8_nalez.pdf", ""},
             // A bare name is not read from the working folder; a name needs an extension.
             {"tajne.txt", ""},
             {"S12_zprava", ""},
             // A link of the export leads anywhere: it is taken by no name.
             {"S9_klic.pdf", ""},
             {"s9_KLIC.pdf", ""},
             {"klic.pdf", ""},
         }) {
        // Each case gets a row of its own, because a successful read rewrites the path and keeps
        // the content.
        const std::int64_t id = exported(path);
        if (found.empty()) {
            EXPECT_EQ(error_of("get_patient_document_content", {{"documentId", id}}), missing) << path;
        } else {
            EXPECT_EQ(decode_base64(content(id)["contentBase64"].get<std::string>()), found) << path;
        }
    }
    // A number of its own: the file without one is this document's.
    sandbox.write("dokumenty/zadanka.pdf", "žádanka");
    // No S5_zadanka.pdf exists, so the unnumbered file is taken. Its 9 bytes are 7 letters, two of
    // which need two bytes each.
    EXPECT_EQ(content(exported("S5_zadanka.pdf"))["fileSize"], 9);

    // A stored path is read only where its real path lies in an export folder; elsewhere only its name is looked
    // for there, so a row that a backup or another workstation brought cannot read the user's files.
    sandbox.write(".ssh/id_rsa", "soukromý klíč");
    sandbox.write(".ssh/S2_zprava.pdf", "cizí zpráva");
    // This link makes a path that starts inside the export folder and ends in the working folder.
    // Comparing the path's text would accept nahoru/tajne.txt; resolving it first shows that it
    // lies outside.
    fs::create_symlink(sandbox.home() / "work", sandbox.home() / "work/export/dokumenty/nahoru");
    const fs::path home = sandbox.home();
    // The path with ".." resolves back into the export folder and is read. In the last case the
    // file at the stored path holds "cizí zpráva", but the export's own S2_zprava.pdf must be the
    // one that answers.
    for (const auto& [path, found] : std::initializer_list<Case>{
             {(home / "work/export/dokumenty/S7_nalez.pdf").string(), "sedmý"},
             {(home / "work/../work/export/dokumenty/Pozvanka.PDF").string(), "pozvánka"},
             {(home / ".ssh/id_rsa").string(), ""},
             {(home / "work/tajne.txt").string(), ""},
             {(home / "work/export/dokumenty/nahoru/tajne.txt").string(), ""},
             // Outside, the export's file of that name is taken instead.
             {(home / ".ssh/S2_zprava.pdf").string(), "druhý"},
         }) {
        const std::int64_t id = exported(path);
        if (found.empty()) {
            EXPECT_EQ(error_of("get_patient_document_content", {{"documentId", id}}), missing) << path;
            // Besides the refusal, the row must have kept nothing. OCTET_LENGTH of NULL is NULL,
            // which COALESCE turns into 0.
            EXPECT_EQ(
                rows(fmt::format("SELECT COALESCE(OCTET_LENGTH(obsah_binarni), 0) FROM dokumenty WHERE id = {}", id)),
                std::vector<std::string>{"0"})
                << path;
        } else {
            EXPECT_EQ(decode_base64(content(id)["contentBase64"].get<std::string>()), found) << path;
        }
    }
}

TEST_F(DocumentsTest, NamesTheContentByItsPathOrItsType) {
    // Inserts directly, with one byte of content, so the columns can hold values that a save would
    // have tidied, such as a type with spaces.
    const auto row = [&](const Assignments& columns) {
        Assignments all{{"pacient_id", patient}, {"obsah_binarni", Blob{"x"}}};
        all.insert(all.end(), columns.begin(), columns.end());
        return db.insert("dokumenty", all);
    };
    // Without a path the file name is built from the name and the type, trimmed and in lower case:
    // "Zpráva" and " PDF " give "Zpráva.pdf". The docType itself is answered just as stored.
    EXPECT_THAT(content(row({{"nazev", "Zpráva"}, {"typ_dokumentu", " PDF "}, {"cesta_k_souboru", ""}})),
                Has({{"fileName", "Zpráva.pdf"}, {"mimeType", "application/pdf"}, {"docType", " PDF "}}));
    EXPECT_THAT(content(row({{"nazev", "x"}, {"cesta_k_souboru", "a.b.PNG"}})), Has({{"mimeType", "image/png"}}));
    // With neither path nor type there is nothing to tell the kind of content, so the name gets no
    // ending and the general binary type is used.
    EXPECT_THAT(content(row({{"nazev", "report"}})),
                Has({{"fileName", "report"}, {"mimeType", "application/octet-stream"}}));
    // The ending "x" is not a known one, so the type decides, again regardless of case and spaces.
    EXPECT_EQ(patients::mime_type_for_extension("x", " JPEG "), "image/jpeg");
}

TEST_F(DocumentsTest, OpensAPrivateCopyWithTheDesktopsProgram) {
    // Replaces the desktop's opener with one whose arguments can be read back, so no program
    // starts during the test.
    sandbox.stand_in("xdg-open");
    const json saved = save({{"fileName", "zpráva: \"A&B\" 100%|.pdf"}, {"contentBase64", encode_base64("obsah")}});
    const std::string path = call("open_patient_document_os", {{"documentId", saved["id"]}});
    const fs::path folder = platform::user_runtime_dir() / "TalvoranAIS_Dokumenty";
    // The colon, the quotes and the bar each become an underscore, while "&", "%" and the letter
    // "á" stay. The id in front keeps documents with the same name apart.
    EXPECT_EQ(fs::path(path), folder / fmt::format("dok_{}_zpráva_ _A&B_ 100%_.pdf", saved["id"].get<int>()));
    EXPECT_THAT(sandbox.arguments_of("xdg-open"), ElementsAre(path));
    EXPECT_EQ(platform::read_file(path), "obsah");
    // The keyword struct is required, because the function stat hides the type of the same name.
    struct stat file {
    }, dir{};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    ASSERT_EQ(stat(folder.c_str(), &dir), 0);
    // The mask leaves just the permission bits: the owner alone may read the file and enter the
    // folder.
    EXPECT_EQ(file.st_mode & 0777, 0600);
    EXPECT_EQ(dir.st_mode & 0777, 0700);

    const std::string long_name = patients::temporary_document_name(7, std::string(300, 'a') + ".pdf");
    // Linux file systems commonly allow 255 bytes for a name. "dok_7_" and ".pdf" take 10 of them,
    // which leaves 245 of the 300 letters; the ending has to survive the cut.
    EXPECT_EQ(long_name.size(), 255u);
    EXPECT_THAT(long_name, testing::AllOf(StartsWith("dok_7_aaa"), EndsWith("a.pdf")));
    std::string letters;
    // Each "ž" takes two bytes, so the 150 letters make 300 bytes and the name must be shortened.
    // The cut has to fall between letters, since half of one would be invalid UTF-8; that can
    // leave a name short of the limit, so the size is only bounded from above.
    for (int i = 0; i < 150; ++i) letters += "ž";
    const std::string czech = patients::temporary_document_name(7, letters + ".docx");
    EXPECT_LE(czech.size(), 255u);
    EXPECT_TRUE(is_valid_utf8(czech));
    EXPECT_THAT(czech, EndsWith("ž.docx"));
}

}  // namespace
}  // namespace talvoran::test
