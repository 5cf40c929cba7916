-- Tables of service registration. Every statement may run again on an
-- existing database.

-- The cashier file: open items of sold services and their payment.
CREATE TABLE IF NOT EXISTS cashier (
  sn        INT NOT NULL AUTO_INCREMENT,
  paid      DECIMAL(18,3) NULL,
  dueamount DECIMAL(18,3) NULL,
  cashierid VARCHAR(50) NULL,
  receiptno VARCHAR(20) NULL,
  cashdate  DATE NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
