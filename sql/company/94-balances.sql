-- The balance lists. A customer's last payment is the latest live receipt
-- to the customer's account in the account's currency up to a day; the
-- grouped balances of a ledger in one currency read the ledger by currency
-- and party.
CREATE INDEX IF NOT EXISTS ix_receipt_lastpay ON receipt (toacc, toxcurr, xdate);
CREATE INDEX IF NOT EXISTS ix_agentmove_currency ON agentmove (xcurr, agentid, xdate);
CREATE INDEX IF NOT EXISTS ix_vendorstatment_currency ON vendorstatment (xcurr, vendorid, xdate);
