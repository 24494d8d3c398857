-- Identity database of the card centre, as far as Kavindo reads and writes it.
-- Runs unchanged on SQLite and PostgreSQL; the binary columns follow in
-- binary-columns.<engine>.sql, as the engines share no name for that type that
-- their ODBC drivers both read as binary. One statement per ';' at a line end.

-- New schema: customers, their extra data and departments (photos: see above).
CREATE TABLE base_department (
  DPCODE VARCHAR(20) PRIMARY KEY,
  DPNAME VARCHAR(100)
);
CREATE VIEW V_CUSTDEPT AS SELECT DPCODE, DPNAME FROM base_department;
CREATE TABLE base_customers (
  customerid INTEGER PRIMARY KEY,
  name VARCHAR(50),
  cardno INTEGER NOT NULL,
  status INTEGER,
  outid VARCHAR(30),
  NOUSEDATE TIMESTAMP,
  IDCARDNO VARCHAR(30),
  CUSTDEPT VARCHAR(20)
);
CREATE TABLE base_customers_info (
  outid VARCHAR(30) PRIMARY KEY,
  barcode VARCHAR(30)
);

-- Old schema: one customer table (its Photo column: see above), departments by account code.
CREATE TABLE T_Department (
  dpcode VARCHAR(20) PRIMARY KEY,
  dpname VARCHAR(100)
);
CREATE VIEW v_depment AS SELECT dpcode, dpname FROM T_Department;
CREATE TABLE T_Customers (
  CustomerID INTEGER PRIMARY KEY,
  DragonCardNo VARCHAR(30),
  CardNo INTEGER NOT NULL,
  Name VARCHAR(50),
  Status INTEGER,
  Account VARCHAR(20),
  NoUseDate TIMESTAMP,
  MedicalType INTEGER,
  AlterDt TIMESTAMP,
  outid VARCHAR(30)
);

-- One row per purse write of a deduction.
CREATE TABLE Rec_Cust_Acc (
  TermID INTEGER,
  SamCardNo BIGINT,
  IsCpuCard INTEGER,
  CustomerId INTEGER,
  CardNo INTEGER,
  CardSn INTEGER,
  SumFare INTEGER,
  MngFare INTEGER,
  OddFare INTEGER,
  OpFare INTEGER,
  OpCount INTEGER,
  Opdt TIMESTAMP,
  WalletType INTEGER,
  SamTradeNo BIGINT,
  Tac BIGINT,
  CardASN BIGINT,
  AccCode INTEGER,
  OpType INTEGER,
  RecState INTEGER,
  PosCode INTEGER,
  IsOffline INTEGER
);
