-- The balance lists sum a whole party ledger in one currency by party. These
-- indexes hold every column that sum reads: the currency and the party
-- (the order of the groups), the date (the list's day), the columns of the
-- lines a statement of all lines leaves out (customers: the service code,
-- the refund's approval and the held cheque) and the local and foreign
-- debit and credit (customers: the extra commission too), so the sums are
-- read from the index alone, in party order, without touching the rows.
-- Nothing else is in them, to keep what every posting writes small. They
-- begin with the columns of the narrower currency indexes of earlier
-- versions and take their place.
CREATE INDEX IF NOT EXISTS ix_agentmove_balances ON agentmove
  (xcurr, agentid, XDate, srvcode, rfstatus, chqflg, Debit, Credit, extracomm, xdebit, xcredit);
DROP INDEX IF EXISTS ix_agentmove_currency ON agentmove;
CREATE INDEX IF NOT EXISTS ix_vendorstatment_balances ON vendorstatment
  (xcurr, vendorid, XDate, Debit, Credit, xdebit, xcredit);
DROP INDEX IF EXISTS ix_vendorstatment_currency ON vendorstatment;
