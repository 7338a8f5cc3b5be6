// SPDX-License-Identifier: BSD-3-Clause
/* The libvips side of the peer comparison, as plain functions that
 * bench/peers/peers.py calls through ctypes (the only binding for libvips
 * on this system is its C API).
 *
 * Inputs are wrapped around the caller's arrays without copying. An
 * operation returns a VipsImage computed into memory (building the
 * pipeline and running it is what is timed); pv_fetch copies the pixels
 * out for the agreement checks and drops the image. libvips runs on one
 * thread and with its operation cache off, so every call recomputes. */
#include <string.h>
#include <vips/vips.h>

int pv_init(void) {
  if (VIPS_INIT("derivi6-peers")) return -1;
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  vips_cache_set_max_mem(0);
  vips_cache_set_max_files(0);
  return 0;
}

const char* pv_version(void) { return vips_version_string(); }
int pv_concurrency(void) { return vips_concurrency_get(); }

/* fmt: 0 uchar, 1 short, 2 int, 3 float, 4 double */
static const VipsBandFormat formats[] = {VIPS_FORMAT_UCHAR, VIPS_FORMAT_SHORT,
                                         VIPS_FORMAT_INT, VIPS_FORMAT_FLOAT,
                                         VIPS_FORMAT_DOUBLE};
static const size_t sizes[] = {1, 2, 4, 4, 8};

VipsImage* pv_wrap(void* data, int w, int h, int fmt) {
  return vips_image_new_from_memory(data, (size_t)w * h * sizes[fmt], w, h, 1,
                                    formats[fmt]);
}

void pv_unref(VipsImage* im) {
  if (im) g_object_unref(im);
}

/* Runs the pipeline ending in `in` into a fresh memory image; takes `in`. */
static VipsImage* run(VipsImage* in) {
  if (!in) return NULL;
  VipsImage* mem = vips_image_new_memory();
  int bad = vips_image_write(in, mem);
  g_object_unref(in);
  if (bad) {
    g_object_unref(mem);
    return NULL;
  }
  return mem;
}

/* Copies a computed image into dst (as `fmt`) and drops it; -1 on failure
 * or a size other than w x h. */
int pv_fetch(VipsImage* im, void* dst, int w, int h, int fmt) {
  if (!im) return -1;
  VipsImage* cast = NULL;
  int rc = -1;
  if (im->Xsize == w && im->Ysize == h && im->Bands == 1 &&
      !vips_cast(im, &cast, formats[fmt], NULL)) {
    size_t n = 0;
    void* bytes = vips_image_write_to_memory(cast, &n);
    if (bytes && n == (size_t)w * h * sizes[fmt]) {
      memcpy(dst, bytes, n);
      rc = 0;
    }
    g_free(bytes);
  }
  if (cast) g_object_unref(cast);
  g_object_unref(im);
  return rc;
}

int pv_width(VipsImage* im) { return im ? im->Xsize : -1; }
int pv_height(VipsImage* im) { return im ? im->Ysize : -1; }
int pv_format(VipsImage* im) { return im ? (int)im->BandFmt : -1; }
const char* pv_error(void) { return vips_error_buffer(); }

VipsImage* pv_absdiff(VipsImage* a, VipsImage* b) {
  VipsImage *d = NULL, *m = NULL, *u = NULL;
  if (vips_subtract(a, b, &d, NULL)) return NULL;
  int bad = vips_abs(d, &m, NULL);
  g_object_unref(d);
  if (bad) return NULL;
  bad = vips_cast(m, &u, VIPS_FORMAT_UCHAR, NULL);
  g_object_unref(m);
  return bad ? NULL : run(u);
}

int pv_mean_stddev(VipsImage* a, double* out) {
  return vips_avg(a, &out[0], NULL) || vips_deviate(a, &out[1], NULL) ? -1 : 0;
}

/* min, max and their x, y: out = {min, max, minx, miny, maxx, maxy} */
int pv_min_max(VipsImage* a, double* out) {
  int x0, y0, x1, y1;
  if (vips_min(a, &out[0], "x", &x0, "y", &y0, NULL) ||
      vips_max(a, &out[1], "x", &x1, "y", &y1, NULL))
    return -1;
  out[2] = x0, out[3] = y0, out[4] = x1, out[5] = y1;
  return 0;
}

/* Integer correlation with a w x h mask (vips_conv flips nothing for a
 * symmetric or antisymmetric mask used as here: the caller passes the
 * mask vips applies). The source is cast to short first so the result
 * keeps its sign and range, as a 16-bit derivative does. */
VipsImage* pv_conv(VipsImage* a, const double* mask, int w, int h) {
  VipsImage* m = vips_image_new_matrix_from_array(w, h, mask, w * h);
  VipsImage *s = NULL, *c = NULL;
  if (!m) return NULL;
  if (vips_cast(a, &s, VIPS_FORMAT_SHORT, NULL)) {
    g_object_unref(m);
    return NULL;
  }
  int bad = vips_conv(s, &c, m, "precision", VIPS_PRECISION_INTEGER, NULL);
  g_object_unref(s);
  g_object_unref(m);
  return bad ? NULL : run(c);
}

/* Grey erosion (erode = 1) or dilation with a w x h mask of 255 (member)
 * and 128 (ignored). */
VipsImage* pv_morph(VipsImage* a, const double* mask, int w, int h, int erode) {
  VipsImage* m = vips_image_new_matrix_from_array(w, h, mask, w * h);
  VipsImage* c = NULL;
  if (!m) return NULL;
  int bad = vips_morph(a, &c, m,
                       erode ? VIPS_OPERATION_MORPHOLOGY_ERODE
                             : VIPS_OPERATION_MORPHOLOGY_DILATE,
                       NULL);
  g_object_unref(m);
  return bad ? NULL : run(c);
}

/* Fills, in place, the 4-connected region of the seed's value. */
int pv_flood(VipsImage* a, int x, int y, double ink) {
  return vips_draw_flood1(a, ink, x, y, "equal", TRUE, NULL) ? -1 : 0;
}

VipsImage* pv_spcor(VipsImage* a, VipsImage* ref) {
  VipsImage* c = NULL;
  return vips_spcor(a, ref, &c, NULL) ? NULL : run(c);
}

VipsImage* pv_canny(VipsImage* a, double sigma) {
  VipsImage* c = NULL;
  return vips_canny(a, &c, "sigma", sigma, NULL) ? NULL : run(c);
}

VipsImage* pv_atan2(VipsImage* y, VipsImage* x) {
  VipsImage* c = NULL;
  return vips_math2(y, x, &c, VIPS_OPERATION_MATH2_ATAN2, NULL) ? NULL : run(c);
}

