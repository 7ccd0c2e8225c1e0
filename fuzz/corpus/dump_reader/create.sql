CREATE TABLE `t` (`id` int(11) NOT NULL DEFAULT current_timestamp(), `j` longtext CHECK (json_valid(`j`)), PRIMARY KEY (`id`), CONSTRAINT `f` FOREIGN KEY (`id`) REFERENCES `u` (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='x';
INSERT INTO `t` VALUES (1,_binary 0x41,'a\'b',-1.5e3,NULL),(2,X'00',b'1','
');
