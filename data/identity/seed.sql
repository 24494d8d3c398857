-- Demo and test holders, one of each status class the lookups tell apart.
-- The photos in photos/<outid>.jpg are loaded separately (binary values have no
-- literal form common to the engines): scripts/build-identity-db.sh and the tests do it.
-- The card's own loss ("挂失卡") is a property of the card, not of these rows.

INSERT INTO base_department (DPCODE, DPNAME) VALUES ('0101', '计算机学院');
INSERT INTO base_department (DPCODE, DPNAME) VALUES ('0102', '外国语学院');
INSERT INTO base_department (DPCODE, DPNAME) VALUES ('0201', '后勤处');

-- customerid, name, cardno, status, outid, NOUSEDATE, IDCARDNO, CUSTDEPT
-- 1001 normal, with photo; 1002 reported lost in the database; 1003 expired;
-- 1004 normal without an expiry date and without photo; 1005 no row in
-- base_customers_info (not found); 1006 normal with NULL barcode and identity
-- card number; 1007 staff, normal, with photo.
INSERT INTO base_customers VALUES (1001, '张三', 50001, 1, 'S2024001', '2099-12-31 00:00:00', '110101200001011234', '0101');
INSERT INTO base_customers VALUES (1002, '李四', 50002, 2, 'S2024002', '2099-12-31 00:00:00', '110101200002022345', '0102');
INSERT INTO base_customers VALUES (1003, '王五', 50003, 1, 'S2019003', '2023-07-01 00:00:00', '110101199903033456', '0101');
INSERT INTO base_customers VALUES (1004, '赵六', 50004, 1, 'S2024004', NULL, '110101200104044567', '0102');
INSERT INTO base_customers VALUES (1005, '孙七', 50005, 1, 'S2024005', '2099-12-31 00:00:00', '110101200205055678', '0101');
INSERT INTO base_customers VALUES (1006, '周八', 50006, 1, 'S2024006', '2099-12-31 00:00:00', NULL, '0201');
INSERT INTO base_customers VALUES (1007, '吴老师', 50007, 1, 'T1990007', '2099-12-31 00:00:00', '110101197007076789', '0201');

INSERT INTO base_customers_info (outid, barcode) VALUES ('S2024001', 'L0001001');
INSERT INTO base_customers_info (outid, barcode) VALUES ('S2024002', 'L0001002');
INSERT INTO base_customers_info (outid, barcode) VALUES ('S2019003', 'L0001003');
INSERT INTO base_customers_info (outid, barcode) VALUES ('S2024004', 'L0001004');
INSERT INTO base_customers_info (outid, barcode) VALUES ('S2024006', NULL);
INSERT INTO base_customers_info (outid, barcode) VALUES ('T1990007', 'L0001007');

INSERT INTO T_Department (dpcode, dpname) VALUES ('A01', '计算机学院');
INSERT INTO T_Department (dpcode, dpname) VALUES ('A02', '外国语学院');

-- CustomerID, DragonCardNo, CardNo, Name, Status, Account, NoUseDate, MedicalType, AlterDt, outid
-- 2001 normal, public-funded care, with photo; 2002 reported lost; 2003 expired;
-- 2004 normal, account code without a department row; 2005 NULL name (a
-- record the lookup cannot use); 2006 status 257, whose low byte is 1 (normal).
INSERT INTO T_Customers (CustomerID, DragonCardNo, CardNo, Name, Status, Account, NoUseDate, MedicalType, AlterDt, outid)
  VALUES (2001, 'D2001', 60001, '郑一', 1, 'A01', '2099-12-31 00:00:00', 0, '2024-01-01 00:00:00', 'S2024001');
INSERT INTO T_Customers (CustomerID, DragonCardNo, CardNo, Name, Status, Account, NoUseDate, MedicalType, AlterDt, outid)
  VALUES (2002, 'D2002', 60002, '钱二', 0, 'A02', '2099-12-31 00:00:00', 1, '2024-01-01 00:00:00', 'S2024002');
INSERT INTO T_Customers (CustomerID, DragonCardNo, CardNo, Name, Status, Account, NoUseDate, MedicalType, AlterDt, outid)
  VALUES (2003, 'D2003', 60003, '冯三', 1, 'A01', '2023-07-01 00:00:00', 1, '2024-01-01 00:00:00', 'S2019003');
INSERT INTO T_Customers (CustomerID, DragonCardNo, CardNo, Name, Status, Account, NoUseDate, MedicalType, AlterDt, outid)
  VALUES (2004, NULL, 60004, '陈四', 1, 'Z99', '2099-12-31 00:00:00', 1, '2024-01-01 00:00:00', 'S2024004');
INSERT INTO T_Customers (CustomerID, DragonCardNo, CardNo, Name, Status, Account, NoUseDate, MedicalType, AlterDt, outid)
  VALUES (2005, 'D2005', 60005, NULL, 1, 'A01', '2099-12-31 00:00:00', 1, '2024-01-01 00:00:00', 'S2024005');
INSERT INTO T_Customers (CustomerID, DragonCardNo, CardNo, Name, Status, Account, NoUseDate, MedicalType, AlterDt, outid)
  VALUES (2006, 'D2006', 60006, '褚六', 257, 'A02', '2099-12-31 00:00:00', 0, '2024-01-01 00:00:00', 'T1990007');
