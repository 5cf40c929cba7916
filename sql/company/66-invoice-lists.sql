-- The list of invoices issued in a period shows a second description of
-- each invoice beside the first; databases brought over from the agencies'
-- earlier program may hold one, and no writer here fills it.
ALTER TABLE invoices
  ADD COLUMN IF NOT EXISTS paxname VARCHAR(150) NULL;
