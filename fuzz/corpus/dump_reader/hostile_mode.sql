SET @s='NO_BACKSLASH_ESCAPES'; /*!50701 SET @s=@@sql_mode */; SET sql_mode=@s;
SELECT '\';
