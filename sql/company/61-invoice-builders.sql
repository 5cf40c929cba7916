-- What the invoice builders keep beyond the invoice records. Every statement
-- may run again on an existing database.

-- The discount percentage of an invoice built with services and discount:
-- its grand total is the lines plus services less the discount, so a
-- reloaded invoice shows and prints the total it was saved with.
ALTER TABLE invoices
  ADD COLUMN IF NOT EXISTS DiscPrcn DECIMAL(18,4) NOT NULL DEFAULT 0;

