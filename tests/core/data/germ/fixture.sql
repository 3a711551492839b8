-- Records of the engine's fixture project (structure.xml); the tables come from the structure.
-- Statements end with ";" at the end of a line.
INSERT INTO t2 (f0, f1) VALUES (42, 'Main');
INSERT INTO t4 (f0, f2, f8) VALUES (9, 'Minsk', 42), (11, 'Vilnius', -1);
INSERT INTO t3 (f0, f5, f6, f6_d, f6_m, f7, f8, f9, f10, f11, f15, f16) VALUES
  (42, 'Anna', 2451545, 1, 1, 9, 'vip, new', 1234.5, 'Open', '#red##blue#', 0, 0),
  (57, 'Ivan', 0, 0, 0, -1, 'gold,vip', 0, 'Closed', '#blue#', 0, 0),
  (63, 'Bob', 2451910, 31, 12, 11, '', 10, 'Open', '#green#', 0, 0);
INSERT INTO t5 (f0, f4, f6, f12) VALUES (5, 'Bridge', 100, -1), (8, 'Tunnel', 250.5, 42), (17, 'Project X', 40, 63);
INSERT INTO t3_5 (f0, f1, f2, f3) VALUES
  (1, 63, 5, 'lead'), (2, 57, 8, ''), (3, 63, 17, ''), (4, 57, 5, ''), (5, 42, 5, 'lead'), (6, 63, 8, ''),
  (7, 57, 17, ''), (8, 42, 8, ''), (9, 63, 5, ''), (10, 57, 5, ''), (11, 63, 17, ''), (12, 57, 17, '');
INSERT INTO t8 (f0, f3, f4, f6) VALUES (11, 42, 2457085, 1500), (13, 57, 2457086, 70);
INSERT INTO t9 (f0, f5, f2, f3) VALUES (12, 42, 2457090, 200);
INSERT INTO t20 (f0, f1, f3) VALUES (8, 'Van', -1), (9, 'Truck', 40);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO t12 (f0, f5, f3, f6, f9, f9_d, f9_m, f14, f7)
  SELECT i, CASE i % 2 WHEN 1 THEN 'A-17' ELSE 'A-18' END, CASE i % 3 WHEN 0 THEN 63 WHEN 1 THEN 57 ELSE -1 END,
         i % 17 + 1, 2457000 + i, CAST(strftime('%d', 2457000 + i) AS INTEGER),
         CAST(strftime('%m', 2457000 + i) AS INTEGER), i * 1.5, -1
  FROM n WHERE i NOT IN (40, 71, 72);
INSERT INTO t12 (f0, f5, f3, f6, f9, f9_d, f9_m, f14, f7) VALUES
  (40, 'A-17', 42, 2, 2457055, 1, 2, 150, 9), (71, 'A-17', 42, 1, 2457055, 1, 2, 150, -1),
  (72, 'A-18', 42, 3, 2457060, 6, 2, 99.9, -1);
INSERT INTO t22 (f0, f1) VALUES
  (1, 'two' || char(13, 10) || 'lines'), (2, 'a' || char(13) || 'b' || char(10) || 'c'), (3, 'say "hi", it''s %1');
