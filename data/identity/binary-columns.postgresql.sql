-- The photo columns of schema.sql, in the binary type of this engine. Run after schema.sql.
CREATE TABLE BASE_CUSTOMERS_PHOTO (
  outid VARCHAR(30) PRIMARY KEY,
  photo BYTEA
);
ALTER TABLE T_Customers ADD COLUMN Photo BYTEA;
