-- Records of the result-row tests (structure.xml); the tables come from the structure.
-- Statements end with ";" at the end of a line.
INSERT INTO t5 (f0, f1) VALUES (1, 'Land'), (2, 'Other');
INSERT INTO t4 (f0, f1, f2) VALUES (1, 'North', 1), (2, 'South', 2);
INSERT INTO t3 (f0, f1, f2, f3, f4, f5, f6) VALUES
  (1, 'Anna', 'Minsk', 500, 1, 2, 2451545), (2, 'Bob', 'Vilnius', 50, 2, 1, 0);
INSERT INTO t1 (f0, f1, f2, f3, f4) VALUES
  (1, 'Alpha', 100, 1, 0), (2, 'Beta', 50, 2, 0), (3, 'Gamma', 0, -1, 0), (4, 'Delta', 10, 1, 0),
  (5, 'O''Hara', -5, 2, 0);
INSERT INTO t2 (f0, f1, f2, f3, f4, f5, f6, f7) VALUES
  (1, 1, 10, 2457050, 'cash', 1, '', -1), (2, 1, 5.25, 2457055, 'cash', 2, '', -1),
  (3, 1, 1.2, 2457060, 'card', 1, '', -1), (4, 1, 1.2, 2457061, 'card', 2, '', -1),
  (5, 2, 20, 2457040, 'cash', 2, '', -1), (6, 2, -3.4, 2457070, 'card', 1, '', -1),
  (7, 3, 7, 2457100, 'cash', -1, '', -1), (8, 5, 0.3, 2457055, 'cash', -1, '', -1),
  (9, -1, 99, 2457055, 'cash', 1, '', -1);
INSERT INTO t6 (f0, f1, f2, f3) VALUES (1, 1, 2.65, 2457050), (2, 2, 30, 2457050), (3, 5, 0.3, 2457050);
