-- The customer's account by invoices read as statements: one customer's
-- lines in one currency in date order, a settlement found by its number,
-- and the invoice lines of one customer over a period.
CREATE INDEX IF NOT EXISTS ix_invmovement_statement ON invmovement (agencyid, xcurr, XDate, sn);
CREATE INDEX IF NOT EXISTS ix_invmovement_compromise ON invmovement (compromise);
CREATE INDEX IF NOT EXISTS ix_invdetails_customer ON invdetails (custid, xdate);

-- A header written before invoices kept their serial takes its serial from
-- its own row by invoices: the customer's row of the invoices' kind under
-- its number, when exactly one serial stands there once the rows of other
-- documents under numbers of the same form are set aside: a settlement's
-- carried difference (its texts name its number) and a paid refund's two
-- rows (its serial stands on its payment voucher or on its customer's
-- payment rows, codes 5 and 23; its texts, the returns invoice and the
-- payment voucher, tell them where its serial does not). A header left at
-- 0 (two serials, or rows written before serials) is told by the program
-- among the rows under its number, or named by a manager.
UPDATE invoices h
JOIN (SELECT i.sn, MIN(m.seqsn) AS seqsn
      FROM invoices i
      JOIN invmovement m ON m.Docno = LPAD(i.invno, GREATEST(6, CHAR_LENGTH(i.invno)), '0')
                        AND m.agencyid = CAST(i.custid AS CHAR) AND m.optype = 1 AND m.seqsn > 0
      WHERE i.seqsn = 0
        AND NOT (m.paxname <=> 'فرق تسوية' AND m.Remarks <=> CONCAT('تسوية رقم# ', m.Docno))
        AND NOT EXISTS (SELECT 1 FROM paidout p WHERE p.seqsn = m.seqsn)
        AND NOT EXISTS (SELECT 1 FROM agentmove a WHERE a.seqsn = m.seqsn AND a.srvcode IN (5, 23))
        AND NOT (IFNULL(m.description, '') = 'فاتورة مرتجعات' OR IFNULL(m.description, '') LIKE 'ايصال دفع %')
      GROUP BY i.sn
      HAVING COUNT(DISTINCT m.seqsn) = 1) own ON own.sn = h.sn
SET h.seqsn = own.seqsn
WHERE h.seqsn = 0;
