/* kvpublic.h: the C interface of the KvPublic export library.
 *
 * One export job exports a grid of data (an SQLite table or query, or a CSV
 * file, laid out by an optional layout file) to a file of one format, with
 * the same results, messages and safety as `kvpublic export`:
 *
 *   kvp_job *job = kvp_job_new();
 *   kvp_job_set(job, "db", "shop.db");
 *   kvp_job_set(job, "table", "orders");
 *   kvp_job_set(job, "format", "xls");
 *   kvp_job_set(job, "output", "orders.xls");
 *   if (kvp_job_run(job) != KVP_WRITTEN) fprintf(stderr, "%s\n", kvp_job_message(job));
 *   kvp_job_free(job);
 *
 * The options are the long options of `kvpublic export` without the dashes,
 * with the same values: db, table, query, csv, encoding, layout, format,
 * output, separator, prefix, suffix, totals ("1"/"0"), into, xls-formats,
 * values and overwrite ("yes"/"no"; default "no").  Formats: dbf, xls, txt,
 * html, xml, csv, doc, sqlite, xlsx.
 *
 * A run never prints, asks, exits the process or lets an exception out.  An
 * existing target (or a file written beside it: a page's pictures folder,
 * an XML document's stylesheet, a dBASE table's memo file) is replaced only
 * with overwrite "yes", and only by a complete new file.
 *
 * Threads: each job belongs to one thread at a time.  Jobs of different
 * threads may run at once; the library runs them one after the other, and
 * each gives the bytes it gives alone.  A progress callback must not run a
 * job itself.
 *
 * C99 and C++; link with -lkvpublic (pkg-config kvpublic, or the CMake
 * target KvPublic::kvpublic).
 */
#ifndef KVPUBLIC_KVPUBLIC_H
#define KVPUBLIC_KVPUBLIC_H

#if defined(_WIN32)
#define KVP_API
#else
#define KVP_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The outcomes: the same numbers as the command line's exit codes. */
#define KVP_WRITTEN 0         /* the file was written (kvp_job_set: the option was taken) */
#define KVP_ERROR 1           /* an error: kvp_job_message says which file and why */
#define KVP_USAGE 2           /* an unknown option, a bad value, options that do not go together */
#define KVP_NOTHING_WRITTEN 3 /* an existing file kept (overwrite "no"), or cancelled */

/* An export job: its options, its progress callback and the outcome of its
   last run.  Opaque. */
typedef struct kvp_job kvp_job;

/* Progress of a run: the units of work done and their total (-1 when not
   known beforehand: records read, cells written).  Called often; a non-zero
   return cancels the run, which then writes nothing, leaves an existing
   target byte for byte as it was and no temporary file behind, and gives
   KVP_NOTHING_WRITTEN. */
typedef int (*kvp_progress_fn)(void *user, long long done, long long total);

/* "MAJOR.MINOR.PATCH", the same as `kvpublic --version` prints. */
KVP_API const char *kvp_version(void);

/* A new job with every option at its default; NULL only when out of memory. */
KVP_API kvp_job *kvp_job_new(void);

/* Frees a job; NULL is allowed. */
KVP_API void kvp_job_free(kvp_job *job);

/* Sets an option (its long name without the dashes) to value; a value set
   again replaces the earlier one, a NULL value sets the option back to its
   default.  KVP_WRITTEN when taken; KVP_USAGE with a message for an unknown
   option, a bad value or a NULL job or option. */
KVP_API int kvp_job_set(kvp_job *job, const char *option, const char *value);

/* Sets the progress callback (fn NULL: none) and the pointer it is given.
   KVP_WRITTEN, or KVP_USAGE for a NULL job. */
KVP_API int kvp_job_set_progress(kvp_job *job, kvp_progress_fn fn, void *user);

/* Runs the export with the options set: KVP_WRITTEN, KVP_ERROR, KVP_USAGE or
   KVP_NOTHING_WRITTEN (KVP_USAGE for a NULL job).  A job may be run again,
   for example with another format or output. */
KVP_API int kvp_job_run(kvp_job *job);

/* What the last call on the job said, in the command line's words (UTF-8,
   lines separated by "\n"): "wrote F (N records)", the error naming the file
   and the reason, why nothing was written.  "" when there is nothing to say.
   Valid until the next call on the job. */
KVP_API const char *kvp_job_message(const kvp_job *job);

/* Records written by the last run; 0 when it wrote nothing. */
KVP_API long long kvp_job_records(const kvp_job *job);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KVPUBLIC_KVPUBLIC_H */
