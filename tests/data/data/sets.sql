-- Two queries of unequal length and a third with no rows, for the data-set tests.
CREATE TABLE orders (id INTEGER, customer TEXT, amount REAL, placed TEXT);
INSERT INTO orders VALUES (1, 'Ayşe', 10.5, '2024-01-05 00:00:00');
INSERT INTO orders VALUES (2, 'Bora', 20.0, '2024-02-10 00:00:00');
INSERT INTO orders VALUES (3, 'Cem', 30.25, '2024-03-15 00:00:00');
INSERT INTO orders VALUES (4, 'D''Arcy', 40.0, '2024-04-20 00:00:00');
INSERT INTO orders VALUES (5, 'Ece', 50.0, '2024-05-25 00:00:00');
CREATE TABLE notes (id INTEGER, note TEXT);
INSERT INTO notes VALUES (1, 'first');
INSERT INTO notes VALUES (2, 'second');
CREATE TABLE empty (id INTEGER, note TEXT);
