#include <gtest/gtest.h>

#include <string>

#include "features/backup/dump_rows.h"

namespace talvoran::backup {
namespace {

// The tool's inserts as it writes them: the rows after the first line or on it, values that hold what ends a row or
// a statement, and other statements with parentheses between them.
constexpr std::string_view dump = R"(CREATE TABLE `navstevy` (
  `id` int(11) NOT NULL COMMENT 'Návštěva (řádek); INSERT INTO `navstevy` VALUES (1)',
  PRIMARY KEY (`id`)
);
INSERT INTO `navstevy` VALUES
(1,'Kontrola (tlak); \'v normě\' \\',NULL),
(2,'),(',0x28),
(3,'a\nb',NULL);
INSERT INTO `pacienti` VALUES (1,'Jan','O\'Brien'),(2,'(',NULL);
/*!40000 ALTER TABLE `pacienti` ENABLE KEYS */;
INSERT INTO `navstevy` VALUES (4,'',NULL);
)";

TEST(DumpRowCountTest, CountsEachTablesRowsHoweverTheDumpIsCutIntoPieces) {
    for (const std::size_t piece : {dump.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
        SCOPED_TRACE(piece);
        DumpRowCount rows;
        DumpRowCountAside aside;
        for (std::size_t at = 0; at < dump.size(); at += piece) {
            rows.add(dump.substr(at, piece));
            aside.add(dump.substr(at, piece));
        }
        for (const DumpRowCount* counted : {static_cast<const DumpRowCount*>(&rows), &aside.counted()}) {
            EXPECT_EQ(counted->rows_of("navstevy"), 4);
            EXPECT_EQ(counted->rows_of("pacienti"), 2);
            EXPECT_EQ(counted->rows_of("recepty"), 0);
        }
    }
}

}  // namespace
}  // namespace talvoran::backup
