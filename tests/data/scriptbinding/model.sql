-- The orders the script object model test prints: one matrix row (North) with two
-- columns, and the first order for the detail group.
CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, product TEXT, amount REAL, note TEXT);
INSERT INTO orders VALUES (1, 'North', 'Pens', 12.5, 'a');
INSERT INTO orders VALUES (2, 'North', 'Ink', 7.25, 'b');
