-- The balance lists. A customer's last payment is the latest live receipt
-- to the customer's account in the account's currency up to a day. The
-- grouped balances of a ledger in one currency read the ledger by currency
-- and party over the indexes of 98-balance-index.sql.
CREATE INDEX IF NOT EXISTS ix_receipt_lastpay ON receipt (toacc, toxcurr, xdate);
