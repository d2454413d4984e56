/* Exports the orders of the demo database (`kvpublic demo DIR` makes
 * DIR/shop.db) to a workbook and a page through the C interface.
 *
 *   cc export_orders.c $(pkg-config --cflags --libs kvpublic) -o export_orders
 *   ./export_orders DIR/shop.db OUTDIR
 */
#include <stdio.h>

#include <kvpublic/kvpublic.h>

/* Exports the table orders of database to output in format; 0 when written. */
static int export_orders(const char *database, const char *format, const char *output) {
  kvp_job *job = kvp_job_new();
  int outcome;
  if (!job) return 1;
  kvp_job_set(job, "db", database);
  kvp_job_set(job, "table", "orders");
  kvp_job_set(job, "format", format);
  kvp_job_set(job, "output", output);
  kvp_job_set(job, "overwrite", "yes");
  outcome = kvp_job_run(job);
  printf("%s: %s\n", format, kvp_job_message(job));
  if (outcome == KVP_WRITTEN && kvp_job_records(job) <= 0) outcome = KVP_ERROR;
  kvp_job_free(job);
  return outcome;
}

int main(int argc, char **argv) {
  char workbook[4096], page[4096];
  if (argc != 3) {
    fprintf(stderr, "usage: export_orders DATABASE OUTDIR\n");
    return 2;
  }
  printf("kvpublic %s\n", kvp_version());
  snprintf(workbook, sizeof workbook, "%s/orders-c.xls", argv[2]);
  snprintf(page, sizeof page, "%s/orders-c.html", argv[2]);
  if (export_orders(argv[1], "xls", workbook) != KVP_WRITTEN) return 1;
  if (export_orders(argv[1], "html", page) != KVP_WRITTEN) return 1;
  return 0;
}
