/* A small application for the paste tests: one window with a text field
 * that writes its whole content to the file named by argv[1] on every
 * change. Usage: paste-target FILE TITLE [WM_CLASS]
 * With WM_CLASS (the instance name; the class is the same capitalised),
 * every key press with its modifiers is also appended to FILE.keys as
 * "ctrl+shift+v", "shift+Insert" and the like, one a line. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static const char* output_path;
static char keys_path[4096];

static void on_changed(GtkEditable* editable, gpointer data) {
  (void)data;
  gchar* text = gtk_editable_get_chars(editable, 0, -1);
  FILE* out = fopen(output_path, "w");
  if (out) {
    fputs(text, out);
    fclose(out);
  }
  g_free(text);
}

static gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  (void)widget;
  (void)data;
  if (event->is_modifier) return FALSE;
  FILE* out = fopen(keys_path, "a");
  if (!out) return FALSE;
  guint lower = gdk_keyval_to_lower(event->keyval);
  fprintf(out, "%s%s%s\n", (event->state & GDK_CONTROL_MASK) ? "ctrl+" : "",
          (event->state & GDK_SHIFT_MASK) ? "shift+" : "", gdk_keyval_name(lower));
  fclose(out);
  return FALSE;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  output_path = argv[1];
  snprintf(keys_path, sizeof keys_path, "%s.keys", argv[1]);
  if (argc > 3) {
    g_set_prgname(argv[3]);
    gchar* name = g_strdup(argv[3]);
    name[0] = g_ascii_toupper(name[0]);
    gdk_set_program_class(name);
    g_free(name);
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 80);
  GtkWidget* entry = gtk_entry_new();
  g_signal_connect(entry, "changed", G_CALLBACK(on_changed), NULL);
  if (argc > 3) g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), NULL);
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
