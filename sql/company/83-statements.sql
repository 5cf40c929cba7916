-- The customer and vendor statements: a party's lines of one currency are
-- read in date and key order straight from these indexes, the opening sum
-- and the period's lines both, so a statement's time follows the party's
-- lines and not the size of the ledger. The receipts of a customer's
-- account in the period are found the same way. Every statement may run
-- again on an existing database.
CREATE INDEX IF NOT EXISTS ix_agentmove_statement ON agentmove (agentid, xcurr, xdate, sn);
CREATE INDEX IF NOT EXISTS ix_vendorstatment_statement ON vendorstatment (vendorid, xcurr, xdate, sn);
CREATE INDEX IF NOT EXISTS ix_receipt_account ON receipt (glaccno, xcurr, xdate);
