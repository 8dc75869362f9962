/* A small application that takes file drags: one window accepting
 * text/uri-list. It prints "ready" once its window is on screen, "over"
 * the first time a drag moves over it, and on a drop writes the dropped
 * bytes exactly as received to FILE, then prints "dropped".
 * Usage: drop-target FILE TITLE */
#include <gtk/gtk.h>
#include <stdio.h>

static const char* output_path;
static gboolean reported_over;

static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  (void)widget, (void)x, (void)y, (void)data;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  if (!reported_over) {
    reported_over = TRUE;
    puts("over");
    fflush(stdout);
  }
  return TRUE;
}

/* GTK finishes the drop itself (GTK_DEST_DEFAULT_DROP). */
static void on_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                        guint info, guint time, gpointer data) {
  (void)widget, (void)context, (void)x, (void)y, (void)info, (void)time, (void)data;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
  FILE* out = fopen(output_path, "wb");
  gboolean written = out && (length <= 0 || fwrite(bytes, 1, (size_t)length, out) == (size_t)length);
  if (out && fclose(out) != 0) written = FALSE;
  puts(written ? "dropped" : "failed");
  fflush(stdout);
}

static gboolean on_mapped(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)widget, (void)event, (void)data;
  puts("ready");
  fflush(stdout);
  return FALSE;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  output_path = argv[1];
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
  static const GtkTargetEntry targets[] = {{"text/uri-list", 0, 0}};
  gtk_drag_dest_set(window, GTK_DEST_DEFAULT_DROP, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(window, "drag-motion", G_CALLBACK(on_motion), NULL);
  g_signal_connect(window, "drag-data-received", G_CALLBACK(on_received), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
