-- The services picked to move to another customer, one table per
-- workstation ("temptktft" followed by the workstation's suffix), made from
-- this template when the moving form opens. Each row carries the service's
-- key `sn` (foreigntrans.sn), so that the move rewrites that service's rows
-- and no other's.
CREATE TABLE IF NOT EXISTS temptktft (
  sn        INT NOT NULL,
  xdate     DATE NULL,
  airlineid INT NOT NULL DEFAULT 0,
  tktno     VARCHAR(20) NOT NULL DEFAULT '',
  tktstatus VARCHAR(3) NOT NULL DEFAULT '',
  agentid   INT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_temptktft_ticket (tktno, tktstatus)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The review mark of a service, which the service search shows (a reviewed
-- service's amounts in orange).
ALTER TABLE foreigntrans
  ADD COLUMN IF NOT EXISTS isclosed TINYINT(1) NOT NULL DEFAULT 0;
