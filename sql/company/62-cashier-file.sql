-- The cashier file lists one currency over a period in date and time order.
CREATE INDEX IF NOT EXISTS ix_cashier_list ON cashier (xcurr, xdate, xtime);
