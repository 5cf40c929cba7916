-- Opening balances. Every statement may run again on an existing database.

-- The account that balances every opening-balance entry: each opening
-- balance is a journal entry of two lines, the opened account on one side
-- and this account on the other, so the journal stays balanced. One row
-- (id 1); the opening-balance windows propose it and record the account
-- last used.
CREATE TABLE IF NOT EXISTS openbalset (
  id        INT NOT NULL,
  offsetacc VARCHAR(20) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
