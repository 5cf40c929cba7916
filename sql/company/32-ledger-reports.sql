-- Indexes of the general ledger's reports and checks. Every statement may run
-- again on an existing database.

-- The trial balance sums the lines of one currency per account number; with
-- every column it reads in the index, the server answers it from the index
-- alone, in account order, without touching the rows.
CREATE INDEX IF NOT EXISTS ix_details_tb ON details (xcurr, AccNo, srvcode, xdate, madeen, daeen);

-- The balance sheet reads the same index whole, grouped by currency and
-- account in its order: an index on the date would serve a short period
-- better, but the server takes it for long ones too, where sorting the
-- groups costs twice the pass over this one.

-- Vouchers find their journal lines by the operation serial (the checks
-- for vouchers without an entry look each one up).
CREATE INDEX IF NOT EXISTS ix_details_seqsn ON details (seqsn);
