-- Indexes of the general ledger's reports and checks. Every statement may run
-- again on an existing database.

-- The trial balance sums the lines of one currency per account number; with
-- every column it reads in the index, the server answers it from the index
-- alone, in account order, without touching the rows.
CREATE INDEX IF NOT EXISTS ix_details_tb ON details (xcurr, AccNo, srvcode, xdate, madeen, daeen);

-- The balance sheet sums the lines of a date range per account number.
CREATE INDEX IF NOT EXISTS ix_details_bs ON details (xdate, AccNo, madeen, daeen);

-- Vouchers find their journal lines by the operation serial (the checks
-- for vouchers without an entry look each one up).
CREATE INDEX IF NOT EXISTS ix_details_seqsn ON details (seqsn);
