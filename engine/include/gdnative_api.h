/* The plug-in interface of the engine stand-in: what a native library sees of the engine.
 *
 * Shaped like the engine's core interface 1.0 with its NativeScript 1.0 extension. Value types
 * (variants, strings) are the one C++ implementation of engine/include compiled into both sides,
 * so here they are opaque blocks of that layout. */
#ifndef PELKO_GDNATIVE_API_H
#define PELKO_GDNATIVE_API_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps the marked symbol visible in the shared library even when it is built with hidden
   visibility by default, so that the engine can look it up by name. */
#define GDN_EXPORT __attribute__((visibility("default")))

/* Declared but never defined here, so a plug-in can hold and pass the pointer but cannot read,
   copy or allocate the object itself. */
typedef struct godot_object godot_object;           /* an engine object */
typedef struct godot_method_bind godot_method_bind; /* a resolved engine method */
/* Must match godot::Variant in size and alignment: 6 x 8 = 48 bytes. The bindings build a Variant
   in place inside this block and cast between the two, so a larger Variant would overrun whatever
   follows it. C++ runs no Variant constructor or destructor for the block. */
typedef struct godot_variant { uint64_t _opaque[6]; } godot_variant; /* a godot::Variant */
/* Same rule as for godot_variant, here 4 x 8 = 32 bytes. */
typedef struct godot_string { uint64_t _opaque[4]; } godot_string;   /* a godot::String */

/* These values go into the type field of a table and tell a reader which struct the common header
   may be cast to. */
typedef enum {
    GDNATIVE_API_CORE = 0,
    GDNATIVE_API_EXT_NATIVESCRIPT = 1,
} godot_gdnative_api_type;

/* gdnative_init compares only major, so an extension marked 1.1 is accepted where 1.0 is known,
   while 2.0 is passed over. */
typedef struct godot_gdnative_api_version {
    unsigned int major;
    unsigned int minor;
} godot_gdnative_api_version;

/* The common start of the API tables. The core and NativeScript structs repeat these three members
   first and in this order, which is what makes the cast from this type to the full table work;
   insert nothing before or between them. */
typedef struct godot_gdnative_api_struct {
    unsigned int type;
    godot_gdnative_api_version version;
    const struct godot_gdnative_api_struct *next;
} godot_gdnative_api_struct;

/* The numbers run from 0 for success to 5 for a null instance and are shared by separately built
   binaries, so a new error belongs at the end. */
typedef enum {
    GODOT_CALL_ERROR_CALL_OK = 0,
    GODOT_CALL_ERROR_CALL_ERROR_INVALID_METHOD,
    GODOT_CALL_ERROR_CALL_ERROR_INVALID_ARGUMENT,
    GODOT_CALL_ERROR_CALL_ERROR_TOO_MANY_ARGUMENTS,
    GODOT_CALL_ERROR_CALL_ERROR_TOO_FEW_ARGUMENTS,
    GODOT_CALL_ERROR_CALL_ERROR_INSTANCE_IS_NULL,
} godot_variant_call_error_error;

/* Filled in through the last parameter of the call functions. Object::callv passes null there and
   so gets no status back. */
typedef struct godot_variant_call_error {
    godot_variant_call_error_error error;
    int argument;
    int expected;
} godot_variant_call_error;

/* Yields the bare engine object; the bindings still have to pass it through wrapper_of to get a
   C++ wrapper. */
typedef godot_object *(*godot_class_constructor)(void);

/* The core table. Entries beyond the engine's 1.0 set: instance ids (to tell a freed object),
 * reference counting and the per-object binding slot that the C++ wrappers live in. */
typedef struct godot_gdnative_core_api_struct {
    unsigned int type;
    godot_gdnative_api_version version;
    const godot_gdnative_api_struct *next;
    /* The length of extensions. The bindings walk indices 0 to num_extensions - 1 and skip null
       entries. */
    unsigned int num_extensions;
    const godot_gdnative_api_struct **extensions;

    godot_object *(*godot_global_get_singleton)(const char *name);
    godot_class_constructor (*godot_get_class_constructor)(const char *classname);
    /* The class name is the engine's own, which can differ from the C++ wrapper's: ResourceLoader
       binds its methods under "_ResourceLoader". */
    godot_method_bind *(*godot_method_bind_get_method)(const char *classname, const char *methodname);
    /* args points to argc pointers, not to a row of variants. The result comes back by value as a
       raw block, so the receiver has to destroy the Variant inside it. */
    godot_variant (*godot_method_bind_call)(godot_method_bind *bind, godot_object *obj,
                                            const godot_variant **args, int argc,
                                            godot_variant_call_error *error);
    /* A call by name on the value (an object: its script chain, then its engine class). */
    godot_variant (*godot_variant_call)(godot_variant *self, const godot_string *method, const godot_variant **args,
                                        int argc, godot_variant_call_error *error);
    /* Takes the engine string type directly, whereas the warning and error entries below take C
       strings that the bindings first convert to UTF-8. */
    void (*godot_print)(const godot_string *text);
    void (*godot_print_warning)(const char *description, const char *function, const char *file, int line);
    void (*godot_print_error)(const char *description, const char *function, const char *file, int line);

    uint64_t (*godot_object_get_instance_id)(const godot_object *obj);
    godot_object *(*godot_instance_from_id)(uint64_t id);
    const char *(*godot_object_get_class)(const godot_object *obj);
    const char *(*godot_class_get_parent)(const char *classname);
    bool (*godot_object_reference)(godot_object *obj);   /* false when not reference-counted */
    bool (*godot_object_unreference)(godot_object *obj); /* true when it reached zero and was freed */
    void (*godot_object_destroy)(godot_object *obj);
    void *(*godot_object_get_binding)(const godot_object *obj);
    void (*godot_object_set_binding)(godot_object *obj, void *binding, void (*free_binding)(void *));
    /* The same call by name on an object the caller holds, without wrapping it in a value first. */
    godot_variant (*godot_object_call)(godot_object *obj, const godot_string *method, const godot_variant **args,
                                       int argc, godot_variant_call_error *error);
    /* Names interned once for the life of the process: a small id for a name, the id's text (which
       never moves), and the call by name with the id. */
    uint32_t (*godot_name_intern)(const char *name);
    const char *(*godot_name_text)(uint32_t id);
    godot_variant (*godot_object_call_name)(godot_object *obj, uint32_t name, const godot_variant **args, int argc,
                                            godot_variant_call_error *error);
} godot_gdnative_core_api_struct;

typedef struct godot_gdnative_init_options {
    bool in_editor;
    uint64_t core_api_hash;
    uint64_t editor_api_hash;
    uint64_t no_api_hash;
    /* The bindings keep this pointer in a global after initialisation returns, so the table has to
       stay alive as long as the library makes calls. */
    const godot_gdnative_core_api_struct *api_struct;
    const godot_string *active_library_path;
} godot_gdnative_init_options;

typedef struct godot_gdnative_terminate_options {
    bool in_editor;
} godot_gdnative_terminate_options;

/* ---- NativeScript 1.0 ---- */

typedef enum {
    GODOT_METHOD_RPC_MODE_DISABLED,
    GODOT_METHOD_RPC_MODE_REMOTE,
    GODOT_METHOD_RPC_MODE_MASTER,
    GODOT_METHOD_RPC_MODE_PUPPET,
    GODOT_METHOD_RPC_MODE_REMOTESYNC,
    GODOT_METHOD_RPC_MODE_MASTERSYNC,
    GODOT_METHOD_RPC_MODE_PUPPETSYNC,
} godot_method_rpc_mode;

typedef enum {
    GODOT_PROPERTY_HINT_NONE = 0,
} godot_property_hint;

/* Bit flags to be combined with |. DEFAULT is STORAGE, EDITOR and NETWORK together (1 + 2 + 4 =
   7); SCRIPT_VARIABLE is a separate bit, so both give 8199. */
typedef enum {
    GODOT_PROPERTY_USAGE_STORAGE = 1,
    GODOT_PROPERTY_USAGE_EDITOR = 2,
    GODOT_PROPERTY_USAGE_NETWORK = 4,
    GODOT_PROPERTY_USAGE_DEFAULT = 7,
    GODOT_PROPERTY_USAGE_SCRIPT_VARIABLE = 8192,
} godot_property_usage_flags;

/* hint_string and default_value are raw storage: the registering side constructs them before the
   call and destroys them right after it, so the engine can keep only copies. */
typedef struct {
    godot_method_rpc_mode rset_type;
    int type; /* godot::Variant::Type */
    godot_property_hint hint;
    godot_string hint_string;
    int usage;
    godot_variant default_value;
} godot_property_attributes;

/* What create_func returns is the per-instance user data that later arrives as user_data in the
   destroy, method and property callbacks. method_data belongs to the registration instead and is
   shared by the instances. */
typedef struct {
    void *(*create_func)(godot_object *owner, void *method_data);
    void *method_data;
    void (*free_func)(void *);
} godot_instance_create_func;

typedef struct {
    void (*destroy_func)(godot_object *owner, void *method_data, void *user_data);
    void *method_data;
    void (*free_func)(void *);
} godot_instance_destroy_func;

typedef struct {
    godot_method_rpc_mode rpc_type;
} godot_method_attributes;

typedef struct {
    /* Here argc comes before argv, the other way round from the call entries of the core table. */
    godot_variant (*method)(godot_object *owner, void *method_data, void *user_data, int argc,
                            godot_variant **argv);
    void *method_data;
    /* Releases method_data and may be null. Ownership goes to the engine with the registration; if
       none takes place, register_method_raw calls this itself. */
    void (*free_func)(void *);
} godot_instance_method;

typedef struct {
    void (*set_func)(godot_object *owner, void *method_data, void *user_data, godot_variant *value);
    void *method_data;
    void (*free_func)(void *);
} godot_property_set_func;

typedef struct {
    godot_variant (*get_func)(godot_object *owner, void *method_data, void *user_data);
    void *method_data;
    void (*free_func)(void *);
} godot_property_get_func;

typedef struct {
    godot_string name;
    int type;
    godot_property_hint hint;
    godot_string hint_string;
    int usage;
    godot_variant default_value;
} godot_signal_argument;

/* With a count of zero the matching array pointer may be null, as register_signal_raw leaves both.
   name must hold a constructed string during the call. */
typedef struct {
    godot_string name;
    int num_args;
    godot_signal_argument *args;
    int num_default_args;
    godot_variant *default_args;
} godot_signal;

typedef struct godot_gdnative_ext_nativescript_api_struct {
    unsigned int type;
    godot_gdnative_api_version version;
    const godot_gdnative_api_struct *next;

    /* The handle is the one given to the plug-in's nativescript init function. The callback
       structs go by value, so they may be locals of the caller. */
    void (*godot_nativescript_register_class)(void *gdnative_handle, const char *name, const char *base,
                                              godot_instance_create_func create_func,
                                              godot_instance_destroy_func destroy_func);
    /* name is the class and function_name the method; the property and signal entries likewise
       take the class first. */
    void (*godot_nativescript_register_method)(void *gdnative_handle, const char *name,
                                               const char *function_name, godot_method_attributes attr,
                                               godot_instance_method method);
    void (*godot_nativescript_register_property)(void *gdnative_handle, const char *name, const char *path,
                                                 godot_property_attributes *attr,
                                                 godot_property_set_func set_func,
                                                 godot_property_get_func get_func);
    void (*godot_nativescript_register_signal)(void *gdnative_handle, const char *name,
                                               const godot_signal *signal);
    /* Gives back the pointer that create_func returned for this instance. */
    void *(*godot_nativescript_get_userdata)(godot_object *instance);
    /* As the engine's NativeScript 1.1 offers it: a method's parameter count and types, so that
     * tools (and our hostile-call harness) know what a method takes. */
    void (*godot_nativescript_set_method_argument_information)(void *gdnative_handle, const char *name,
                                                               const char *function_name, int num_args,
                                                               const int *arg_types);
} godot_gdnative_ext_nativescript_api_struct;

/* What a plug-in exports. */
typedef void (*godot_gdnative_init_fn)(godot_gdnative_init_options *options);
typedef void (*godot_gdnative_terminate_fn)(godot_gdnative_terminate_options *options);
/* Runs after the gdnative init function, because registering needs the tables that one stores. */
typedef void (*godot_nativescript_init_fn)(void *handle);

#ifdef __cplusplus
}
#endif

#endif
