#include <gmock/gmock.h>

#include "db/temporary_space.h"

namespace talvoran::test {
namespace {

// The server's words as it gave them with a temporary folder of 256 KB and of 1.2 MB, and for its data's disk.
TEST(TemporarySpaceTest, TheServersWordsTellAFullTemporaryFolderApartFromItsDataDisk) {
    const std::vector<std::string> folders = {"/var/tmp/mariadb"};
    struct Case {
        unsigned code;
        std::string said;
        bool temporary;
    };
    for (const Case& c : std::vector<Case>{
             {1296, "1296 (HY000): Got error 59 'Temp file write failure' from InnoDB", true},
             {3, "3 (HY000): Error writing file '/tmp/x/#sql/fd=52' (Errcode: 28 \"No space left on device\")", true},
             {3, "3 (HY000): Error writing file '/var/tmp/mariadb/MYfd=7' (Errcode: 28 \"No space left on device\")",
              true},
             {1878, "1878 (HY000): Temporary file write failure.", true},
             // The data's own disk, or another cause of the same number.
             {3, "3 (HY000): Error writing file './praxe/navstevy.ibd' (Errcode: 28 \"No space left on device\")",
              false},
             {1030, "1030 (HY000): Got error 168 \"Unknown (generic) error from engine\" from storage engine InnoDB",
              false},
             {1062, "1062 (23000): Duplicate entry '1' for key 'PRIMARY'", false},
         }) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(ran_out_of_temporary_space(c.code, c.said, folders), c.temporary);
    }
}

}  // namespace
}  // namespace talvoran::test
