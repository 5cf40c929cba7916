-- A customer's number is kept in one form: a number of digits without its
-- leading zeros. The customer ledger keeps it as an integer and the other
-- tables keep the text the lists show ("2"); a customer kept as "0002"
-- matched none of them where two texts are compared on their index (his
-- held cheques were never listed, his last payment never shown). The
-- program writes the form itself; an older database's numbers written with
-- zeros are brought to it here. A number that two customers of an older
-- database share (say "2" and "0002") is left as it is: those two are one
-- customer to the ledger already, and which is which is for the company to
-- decide. Every statement may run again on an existing database.
UPDATE agencies a
  JOIN (SELECT CAST(agencyid AS UNSIGNED) AS n FROM agencies
          WHERE agencyid REGEXP '^[0-9]{1,18}$'
          GROUP BY CAST(agencyid AS UNSIGNED) HAVING COUNT(*) = 1) one
    ON a.agencyid REGEXP '^0[0-9]{1,17}$' AND one.n = CAST(a.agencyid AS UNSIGNED)
  SET a.agencyid = CAST(one.n AS CHAR);

-- The customers' special commissions and the reminders sent to customers
-- name him by the same number: written in that form, and brought to it here.
UPDATE spcomm SET AgencyID = CAST(CAST(TRIM(AgencyID) AS UNSIGNED) AS CHAR)
  WHERE TRIM(AgencyID) REGEXP '^0[0-9]{1,17}$';
UPDATE reminder SET agencyid = CAST(CAST(TRIM(agencyid) AS UNSIGNED) AS CHAR)
  WHERE TRIM(agencyid) REGEXP '^0[0-9]{1,17}$';

-- A receipt or payment of an older database naming its customer with zeros
-- ("0012") on his own account: the balances' last payment compares the
-- voucher's party with the customer's number as texts, on the receipts'
-- index, and never found it. Only a voucher whose account is that
-- customer's is brought to his number; another party's stays as it is.
UPDATE receipt r JOIN agencies a ON a.GenAccNo = r.glaccno
  SET r.toacc = a.agencyid
  WHERE TRIM(r.toacc) REGEXP '^0[0-9]{1,17}$' AND a.agencyid REGEXP '^[0-9]{1,18}$'
    AND CAST(a.agencyid AS UNSIGNED) = CAST(TRIM(r.toacc) AS UNSIGNED);
UPDATE paidout p JOIN agencies a ON a.GenAccNo = p.glaccno
  SET p.toacc = a.agencyid
  WHERE TRIM(p.toacc) REGEXP '^0[0-9]{1,17}$' AND a.agencyid REGEXP '^[0-9]{1,18}$'
    AND CAST(a.agencyid AS UNSIGNED) = CAST(TRIM(p.toacc) AS UNSIGNED);
