-- Bank fees, the bank names they are taken from, and the pay types the
-- receipts and payments list names. Every statement may run again on an
-- existing database.

-- One row per fee a bank took on a collected cheque and the agency passed
-- on to the charged account. Its journal lines and customer-ledger row carry
-- the document number "BF-" and `id` (six digits at least) and the fee's
-- operation serial `seqsn`; `entityno`, `mon` and `yr` name its journal
-- entry, so that a delete finds exactly the fee's own rows. `xrate` is the
-- rate of `xcurr` to the local currency the fee was posted at.
CREATE TABLE IF NOT EXISTS bankfees (
  id          INT NOT NULL AUTO_INCREMENT,
  FrAcc       VARCHAR(20)  NULL,
  ToAcc       VARCHAR(20)  NULL,
  xdate       DATE         NULL,
  xcurr       VARCHAR(10)  NULL,
  xrate       DECIMAL(18,6) NOT NULL DEFAULT 1,
  xmoney      DECIMAL(18,4) NOT NULL DEFAULT 0,
  xadd        DECIMAL(18,4) NOT NULL DEFAULT 0,
  bankName    VARCHAR(150) NULL,
  chequeno    VARCHAR(45)  NULL,
  description VARCHAR(255) NULL,
  receiptno   VARCHAR(45)  NULL,
  usersign    VARCHAR(50)  NULL,
  BranchID    INT          NULL,
  seqsn       BIGINT       NULL,
  entityno    INT          NULL,
  mon         VARCHAR(2)   NULL,
  yr          VARCHAR(4)   NULL,
  ts          TIMESTAMP    NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IF NOT EXISTS ix_bankfees_period ON bankfees (xcurr, xdate);

-- The banks a fee's cheque may come from, in the order the fee form lists
-- them; the administrator adds and removes names. A new database starts
-- with the country's banks, the central bank last; an existing list is
-- left as its administrator made it.
CREATE TABLE IF NOT EXISTS banknames (
  sn       INT NOT NULL AUTO_INCREMENT,
  bankname VARCHAR(150) NOT NULL,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_banknames_name (bankname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO banknames (sn, bankname)
SELECT v.sn, v.bankname FROM (
  SELECT 1 AS sn, 'مصرف الجمهورية' AS bankname UNION ALL
  SELECT 2, 'مصرف الوحدة' UNION ALL
  SELECT 3, 'مصرف الصحاري' UNION ALL
  SELECT 4, 'مصرف التجارة والتنمية' UNION ALL
  SELECT 5, 'المصرف التجاري الوطني' UNION ALL
  SELECT 6, 'مصرف شمال افريقيا' UNION ALL
  SELECT 7, 'مصرف الامان' UNION ALL
  SELECT 8, 'مصرف المتوسط' UNION ALL
  SELECT 9, 'مصرف الواحة' UNION ALL
  SELECT 10, 'المصرف الاسلامي الليبي' UNION ALL
  SELECT 11, 'مصرف اليقين' UNION ALL
  SELECT 12, 'مصرف السراي' UNION ALL
  SELECT 13, 'مصرف الاجماع العربي' UNION ALL
  SELECT 14, 'المصرف المتحد' UNION ALL
  SELECT 15, 'مصرف النوران' UNION ALL
  SELECT 16, 'مصرف الخليج الاول الليبي' UNION ALL
  SELECT 17, 'مصرف الوفاء' UNION ALL
  SELECT 18, 'مصرف الادخار والاستثمار العقاري' UNION ALL
  SELECT 19, 'المصرف الزراعي' UNION ALL
  SELECT 20, 'مصرف التنمية' UNION ALL
  SELECT 21, 'مصرف ليبيا المركزي'
) v
WHERE NOT EXISTS (SELECT 1 FROM banknames);

-- Pay types of the vouchers: `monid` is the `ptype` a receipt or payment
-- keeps (its place in the pay-type list of the voucher forms).
CREATE TABLE IF NOT EXISTS montype (
  monid   INT NOT NULL,
  montype VARCHAR(50) NOT NULL,
  PRIMARY KEY (monid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT IGNORE INTO montype (monid, montype) VALUES
  (0, 'نقداً'), (1, 'صك'), (2, 'بطاقة ائتمان'), (3, 'حوالة مصرفية'), (4, 'أمر دفع'), (5, 'ايداع مصرفي');

-- The receipts and payments list reads payments by period, currency and
-- branch as it reads receipts.
CREATE INDEX IF NOT EXISTS ix_paidout_period ON paidout (xdate, xcurr, officeid);
