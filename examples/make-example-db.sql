-- Builds the example database: customers, orders and order lines.
-- Deterministic: the same script always gives the same rows.
--   sqlite3 examples/example.sqlite < examples/make-example-db.sql
PRAGMA journal_mode = DELETE;
DROP TABLE IF EXISTS order_lines;
DROP TABLE IF EXISTS orders;
DROP TABLE IF EXISTS products;
DROP TABLE IF EXISTS customers;

CREATE TABLE customers (
  customer_id INTEGER PRIMARY KEY,
  name        VARCHAR(60) NOT NULL,
  city        VARCHAR(40) NOT NULL,
  country     VARCHAR(40) NOT NULL
);

CREATE TABLE products (
  product_id  INTEGER PRIMARY KEY,
  name        VARCHAR(60) NOT NULL,
  category    VARCHAR(30) NOT NULL,
  unit_price  NUMERIC(10,2) NOT NULL
);

CREATE TABLE orders (
  order_id    INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(customer_id),
  order_date  DATETIME NOT NULL,
  note        TEXT
);

CREATE TABLE order_lines (
  line_id     INTEGER PRIMARY KEY,
  order_id    INTEGER NOT NULL REFERENCES orders(order_id),
  product_id  INTEGER NOT NULL REFERENCES products(product_id),
  quantity    INTEGER NOT NULL,
  unit_price  NUMERIC(10,2) NOT NULL
);

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60),
first(k, v) AS (VALUES (0,'Ayşe'),(1,'Mehmet'),(2,'Zeynep'),(3,'Ali'),(4,'Elif'),(5,'Can'),
                       (6,'Deniz'),(7,'Emre'),(8,'Selin'),(9,'Burak'),(10,'Ece'),(11,'Oğuz')),
last(k, v)  AS (VALUES (0,'Yılmaz'),(1,'Kaya'),(2,'Demir'),(3,'Şahin'),(4,'Çelik'),
                       (5,'Öztürk'),(6,'Aydın'),(7,'Arslan'),(8,'Doğan'),(9,'Koç')),
city(k, v, c) AS (VALUES (0,'İstanbul','Türkiye'),(1,'Ankara','Türkiye'),(2,'İzmir','Türkiye'),
                       (3,'Bursa','Türkiye'),(4,'Berlin','Germany'),(5,'London','United Kingdom'),
                       (6,'Paris','France'))
INSERT INTO customers (customer_id, name, city, country)
SELECT n.i,
       (SELECT v FROM first WHERE k = (n.i * 7) % 12) || ' ' || (SELECT v FROM last WHERE k = (n.i * 3) % 10),
       (SELECT v FROM city WHERE k = (n.i * 5) % 7),
       (SELECT c FROM city WHERE k = (n.i * 5) % 7)
FROM n;

INSERT INTO products (product_id, name, category, unit_price) VALUES
  (1, 'Paper A4, 500 sheets', 'Office', 4.75),
  (2, 'Ballpoint pen, blue', 'Office', 0.60),
  (3, 'Stapler', 'Office', 7.90),
  (4, 'Desk lamp', 'Furniture', 24.50),
  (5, 'Office chair', 'Furniture', 139.00),
  (6, 'Bookshelf', 'Furniture', 89.90),
  (7, 'USB cable', 'Electronics', 3.20),
  (8, 'Keyboard', 'Electronics', 19.99),
  (9, 'Monitor 24"', 'Electronics', 159.00),
  (10, 'Tea, 100 bags', 'Kitchen', 5.40),
  (11, 'Coffee beans, 1 kg', 'Kitchen', 14.25),
  (12, 'Çay bardağı, 6 pcs', 'Kitchen', 6.80);

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
INSERT INTO orders (order_id, customer_id, order_date, note)
SELECT i,
       1 + (i * 37) % 60,
       datetime('2026-01-01', '+' || ((i * 13) % 365) || ' days', '+' || (8 + i % 9) || ' hours'),
       CASE WHEN i % 17 = 0 THEN 'Deliver to the back door, please.' ELSE NULL END
FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400)
INSERT INTO order_lines (line_id, order_id, product_id, quantity, unit_price)
SELECT i,
       1 + (i - 1) / 4,
       1 + (i * 7) % 12,
       1 + (i * 11) % 9,
       (SELECT unit_price FROM products WHERE product_id = 1 + (i * 7) % 12)
FROM n;
