-- Work tables of the sales-report imports: the sheet's lines as read
-- (`templw`) and the ticket-to-customer map (`lwtempft`). Every import run
-- takes a run key of its own and reads, updates and deletes only the rows
-- under it, so two workstations may import at once. Amounts are kept as the
-- sheet's text (already checked as numbers by the reader); the pipeline
-- reads them as exact decimals.

CREATE TABLE IF NOT EXISTS templw (
  runkey       VARCHAR(40) NOT NULL,
  line         INT NOT NULL,
  paxname      VARCHAR(150) NULL,
  pnr          VARCHAR(20) NULL,
  tktclass     VARCHAR(5) NULL,
  docno        VARCHAR(30) NULL,
  xdate        VARCHAR(10) NULL,
  flightno     VARCHAR(20) NULL,
  flightdate   VARCHAR(10) NULL,
  status       VARCHAR(2) NULL,
  xcurr        VARCHAR(10) NULL,
  xrate        VARCHAR(20) NULL,
  fare         VARCHAR(30) NULL,
  tax          VARCHAR(30) NULL,
  vdiscount    VARCHAR(30) NULL,
  vendordue    VARCHAR(30) NULL,
  fccompcvalue VARCHAR(30) NULL,
  clientdue    VARCHAR(30) NULL,
  salecurr     VARCHAR(10) NULL,
  opid         VARCHAR(10) NULL,
  vendorid     VARCHAR(20) NULL,
  ft           VARCHAR(20) NULL,
  remarks      VARCHAR(200) NULL,
  carrier      VARCHAR(10) NULL,
  routex       VARCHAR(100) NULL,
  comm         VARCHAR(30) NULL,
  clientid     VARCHAR(20) NULL,
  bid          VARCHAR(10) NULL,
  SrvCode      VARCHAR(10) NULL,
  PRIMARY KEY (runkey, line),
  KEY ix_templw_doc (runkey, docno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS lwtempft (
  runkey  VARCHAR(40) NOT NULL,
  line    INT NOT NULL,
  docno   VARCHAR(30) NULL,
  ft      VARCHAR(20) NULL,
  status  VARCHAR(20) NULL,
  glaccno VARCHAR(20) NULL,
  PRIMARY KEY (runkey, line),
  KEY ix_lwtempft_doc (runkey, docno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
