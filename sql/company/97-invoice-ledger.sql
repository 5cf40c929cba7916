-- The customer's account by invoices read as statements: one customer's
-- lines in one currency in date order, a settlement found by its number,
-- and the invoice lines of one customer over a period.
CREATE INDEX IF NOT EXISTS ix_invmovement_statement ON invmovement (agencyid, xcurr, XDate, sn);
CREATE INDEX IF NOT EXISTS ix_invmovement_compromise ON invmovement (compromise);
CREATE INDEX IF NOT EXISTS ix_invdetails_customer ON invdetails (custid, xdate);
