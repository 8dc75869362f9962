/* A small application for the paste tests: one window with a text field
 * that writes its whole content to the file named by argv[1] on every
 * change. Usage: paste-target FILE TITLE */
#include <gtk/gtk.h>
#include <stdio.h>

static const char* output_path;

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

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  output_path = argv[1];
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 80);
  GtkWidget* entry = gtk_entry_new();
  g_signal_connect(entry, "changed", G_CALLBACK(on_changed), NULL);
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
